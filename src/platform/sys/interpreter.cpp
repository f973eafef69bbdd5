// The command interpreter run as a child of the program.
#include "platform/sys/interpreter.h"

#include <string>

#include "platform/sys/childerrors.h"
#include "platform/sys/childrun.h"
#include "platform/sys/env.h"
#include "platform/sys/host.h"

namespace dos {

int RunCommandInterpreter(std::string_view command) {
  // A DOS command interpreter gets the DOS command tail; /bin/sh its own.
  std::string interpreter = GetEnv("COMSPEC");
  bool dosInterpreter = !interpreter.empty();
  if (!dosInterpreter) interpreter = "/bin/sh";
  std::string option = dosInterpreter ? "/c" : "-c";
  std::string line = std::string(command) + (dosInterpreter ? " >nul" : " >/dev/null");
  char* argv[] = {interpreter.data(), option.data(), line.data(), nullptr};
  platform::CheckSignals();  // a signal that has come already starts no child
  int errors = platform::OpenChildErrors();
  platform::TheHost().BeforeChild();
  int ended = platform::RunChild(interpreter.c_str(), argv, errors);
  platform::TheHost().AfterChild();
  for (const std::string& told : platform::TakeChildErrors(errors))
    platform::TheHost().TellUser(told);
  // A Ctrl+C or SIGTERM that came while the child ran ends the program now.
  platform::CheckSignals();
  return ended;
}

}  // namespace dos
