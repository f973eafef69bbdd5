#include "driver/weboptions.h"

#include <string>
#include <string_view>
#include <utility>

#include "config/config.h"
#include "lists/weblist.h"
#include "platform/cp437.h"
#include "platform/errors.h"
#include "run/run.h"

namespace {

constexpr int kRefused = 1;             // the command line's other refusal has it too
constexpr std::size_t kMostName = 255;  // a name is used whole, never cut

// Whether param starts with prefix, letters in any case.
bool StartsWith(std::string_view param, std::string_view prefix) {
  if (param.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = param[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

[[noreturn]] void Refuse(const std::string& why) { throw ProgramEnd{kRefused, "pelorin: " + why}; }

}  // namespace

void ParseWebOptions(const std::vector<std::string>& params) {
  WebOutputs = WebTargets();
  WebTargets& t = WebOutputs;
  const std::pair<const char*, ShortString*> options[] = {{"--html", &t.html},
                                                          {"--json", &t.json},
                                                          {"--recent-html", &t.recentHtml},
                                                          {"--recent-json", &t.recentJson},
                                                          {"--recent-atom", &t.recentAtom}};
  for (const std::string& param : params) {
    for (auto [option, target] : options) {
      std::string_view name = option;
      if (!StartsWith(param, name)) continue;
      std::string_view rest = std::string_view(param).substr(name.size());
      if (rest.empty() || rest[0] == '=') {
        if (rest.size() <= 1)
          Refuse(std::string(option) + " needs a file name: " + option + "=FILE");
        if (rest.size() - 1 > kMostName)
          Refuse(std::string(option) + " names a file of " + std::to_string(rest.size() - 1) +
                 " characters, more than " + std::to_string(kMostName));
        *target = ShortString(rest.substr(1));
      }
    }
  }
  if (t.AnyMaster() && !MakeMaster)
    Refuse("--html and --json are written with the Master list of a batch run only: add -M");
  if (t.AnyRecent() && !MakeRecent)
    Refuse(
        "--recent-html, --recent-json and --recent-atom are written with the Recent list of a "
        "batch run only: add -N");
}

void CheckWebOptions() {
  const WebTargets& t = WebOutputs;
  if ((!t.AnyMaster() && !t.AnyRecent()) || !NewConfig) return;
  Refuse("no batch run: configuration file " + platform::Cp437ForMessage(ConfigFileName) + " " +
         ConfigLoadProblem() + "; the web outputs are written with the lists of a batch run only");
}
