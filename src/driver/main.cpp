// Program entry: picks the terminal when standard input and output are one,
// the headless host otherwise (a batch run from a maintenance script). A
// request for the usage text or the version, and a refused long option, are
// answered before either. The terminal host comes from its plugin; without
// it the run ends at once with status 1, and a message says why.
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "driver/driver.h"
#include "driver/help.h"
#include "driver/options.h"
#include "platform/pc/headless.h"
#include "platform/sys/host.h"
#include "platform/sys/syscalls.h"
#include "platform/sys/termplugin.h"

int main(int argc, char** argv) {
  std::vector<std::string> params(argv + 1, argv + argc);
  if (InfoRequest asked = InfoAsked(params); asked != InfoRequest::kNone) {
    platform::InstallSignalHandlers();  // a closed pipe then fails the write, not the program
    return ShowInfo(asked);
  }
  // A long option that is none of ours is refused before the terminal is
  // taken (the run refuses it too, for the in-process callers).
  for (const std::string& param : params) {
    if (!IsLongOptionWord(param)) continue;
    if (std::string refused = LongOptionRefusal(param); !refused.empty()) {
      std::fprintf(stderr, "%s\n", refused.c_str());
      return kCommandLineRefused;
    }
  }
  std::unique_ptr<platform::Host> host;
  if (sys::IsATty(0) && sys::IsATty(1) && !platform::LoadTerminalHost(host)) return 1;
  if (!host) {
    auto batch = std::make_unique<platform::HeadlessHost>(false, true);
    batch->fixedDate = false;
    host = std::move(batch);
  }
  platform::SetHost(host.get());
  platform::InstallSignalHandlers();
  int status = RunProgram(params);
  platform::SetHost(nullptr);
  return status;
}
