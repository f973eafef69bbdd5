#include "driver/weboptions.h"

#include <string>
#include <string_view>

#include "config/config.h"
#include "driver/options.h"
#include "platform/cp437.h"
#include "platform/errors.h"
#include "run/run.h"

WebTargets WebOutputs;

namespace {

constexpr std::size_t kMostName = 255;  // a name is used whole, never cut

[[noreturn]] void Refuse(const std::string& why) {
  throw ProgramEnd{kCommandLineRefused, "pelorin: " + why};
}

// "--html and --json", the options of the outputs made with the list.
std::string OptionsOf(const ListSpec& list) {
  std::vector<std::string_view> names;
  for (const WebFormat& format : WebFormats())
    if (format.list == list.kind) names.push_back(format.option);
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += names[i];
  }
  return text;
}

}  // namespace

bool ListAsked(const ListSpec& list) {
  const bool* asked[] = {&MakeMaster, &MakeRecent};  // by the list's number
  return *asked[list.kind - 1];
}

void TakeWebFile(const WebFormat& format, std::string_view value) {
  if (value.empty()) {
    std::string name(format.option);
    Refuse(name + " needs a file name: " + name + "=FILE");
  }
  if (value.size() > kMostName)
    Refuse(std::string(format.option) + " names a file of " + std::to_string(value.size()) +
           " characters, more than " + std::to_string(kMostName));
  SetWebTarget(WebOutputs, format, Cut(value));
}

void RefuseWebOptionsWithoutLists() {
  for (const ListSpec& list : ListSpecs())
    if (!TargetsOf(WebOutputs, list.kind).empty() && !ListAsked(list))
      Refuse(OptionsOf(list) + " are written with the " + std::string(list.name) +
             " list of a batch run only: add -" + list.letter);
}

void CheckWebOptions() {
  if (WebOutputs.empty() || !NewConfig) return;
  Refuse("no batch run: configuration file " + platform::Cp437ForMessage(ConfigFileName) + " " +
         ConfigLoadProblem() + "; the web outputs are written with the lists of a batch run only");
}
