#include "driver/weboptions.h"

#include <string>
#include <string_view>

#include "config/config.h"
#include "driver/options.h"
#include "lists/weblist.h"
#include "platform/dos/cp437.h"
#include "platform/dos/errors.h"
#include "run/run.h"

namespace {

constexpr std::size_t kMostName = 255;  // a name is used whole, never cut

[[noreturn]] void Refuse(const std::string& why) {
  throw ProgramEnd{kCommandLineRefused, "pelorin: " + why};
}

}  // namespace

void TakeWebFile(ShortString& target, std::string_view option, std::string_view value) {
  if (value.empty()) {
    std::string name(option);
    Refuse(name + " needs a file name: " + name + "=FILE");
  }
  if (value.size() > kMostName)
    Refuse(std::string(option) + " names a file of " + std::to_string(value.size()) +
           " characters, more than " + std::to_string(kMostName));
  target = Cut(value);
}

void RefuseWebOptionsWithoutLists() {
  const WebTargets& t = WebOutputs;
  if (t.AnyMaster() && !MakeMaster)
    Refuse("--html and --json are written with the Master list of a batch run only: add -M");
  if (t.AnyRecent() && !MakeRecent)
    Refuse(
        "--recent-html, --recent-json and --recent-atom are written with the Recent list of a "
        "batch run only: add -N");
  if (t.AnyOther(kMasterList) && !MakeMaster)
    Refuse(
        "--ansi, --stats-html and --stats-json are written with the Master list of a batch run "
        "only: add -M");
  if (t.AnyOther(kRecentList) && !MakeRecent)
    Refuse("--recent-ansi is written with the Recent list of a batch run only: add -N");
}

void CheckWebOptions() {
  const WebTargets& t = WebOutputs;
  bool any = t.AnyMaster() || t.AnyRecent() || t.AnyOther(kMasterList) || t.AnyOther(kRecentList);
  if (!any || !NewConfig) return;
  Refuse("no batch run: configuration file " + platform::Cp437ForMessage(ConfigFileName) + " " +
         ConfigLoadProblem() + "; the web outputs are written with the lists of a batch run only");
}
