// The command interpreter run as a child of the program.
#include "platform/interpreter.h"

#include <string>

#include "platform/childrun.h"
#include "platform/env.h"
#include "platform/host.h"

namespace dos {

int RunCommandInterpreter(std::string_view command) {
  std::string interpreter = GetEnv("COMSPEC");
  if (interpreter.empty()) interpreter = "/bin/sh";
  std::string line = std::string(command) + " >/dev/null";
  char* argv[] = {interpreter.data(), const_cast<char*>("-c"), line.data(), nullptr};
  platform::CheckSignals();  // a signal that has come already starts no child
  platform::TheHost().BeforeChild();
  int ended = platform::RunChild(interpreter.c_str(), argv);
  platform::TheHost().AfterChild();
  // A Ctrl+C or SIGTERM that came while the child ran ends the program now.
  platform::CheckSignals();
  return ended;
}

}  // namespace dos
