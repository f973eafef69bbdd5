#include "driver/weboptions.h"

#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"
#include "driver/options.h"
#include "platform/dos/cp437.h"
#include "platform/dos/errors.h"
#include "run/run.h"

WebTargets WebOutputs;
std::string WebUrl;

namespace {

constexpr std::size_t kMostName = 255;  // a name is used whole, never cut

[[noreturn]] void Refuse(const std::string& why) {
  throw ProgramEnd{kCommandLineRefused, "pelorin: " + why};
}

// "--html and --json", the options of the outputs made with the list.
std::string OptionsOf(const ListRow& list) {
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

bool ListAsked(const ListRow& list) {
  const bool* asked[] = {&MakeMaster, &MakeRecent};  // by the list's number
  return *asked[list.kind - 1];
}

void TakeFileName(ShortString& target, std::string_view option, std::string_view value) {
  if (value.empty()) {
    std::string name(option);
    Refuse(name + " needs a file name: " + name + "=FILE");
  }
  if (value.size() > kMostName)
    Refuse(std::string(option) + " names a file of " + std::to_string(value.size()) +
           " characters, more than " + std::to_string(kMostName));
  target = Cut(value);
}

void TakeWebFile(const WebFormat& format, std::string_view value) {
  ShortString file;
  TakeFileName(file, format.option, value);
  SetWebTarget(WebOutputs, format, file);
}

namespace {

// An absolute http or https address of a directory: a host after the
// scheme, then printable ASCII but the characters an address may not hold
// as they are (blanks, quotes, "<>\\^`{|}") and without a query or a
// fragment.
bool IsDirectoryUrl(std::string_view url) {
  std::string lower;
  for (char c : url.substr(0, 8)) lower += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  std::size_t host = lower.starts_with("https://") ? 8 : lower.starts_with("http://") ? 7 : 0;
  if (host == 0 || host >= url.size() || url[host] == '/') return false;
  for (char c : url)
    if (c <= ' ' || c >= 0x7F ||
        std::string_view("\"<>\\^`{|}?#").find(c) != std::string_view::npos)
      return false;
  return true;
}

}  // namespace

void TakeWebUrl(std::string_view option, std::string_view value) {
  if (!IsDirectoryUrl(value))
    Refuse(std::string(option) +
           " needs the absolute http:// or https:// address of the directory the outputs are "
           "published in, without blanks, quotes, a query or a fragment: " +
           std::string(option) + "=URL");
  WebUrl = std::string(value);
}

void RefuseWebOptionsWithoutLists() {
  for (const ListRow& list : ListRows())
    if (!TargetsOf(WebOutputs, list.kind).empty() && !ListAsked(list))
      Refuse(OptionsOf(list) + " are written with the " + std::string(list.name) +
             " list of a batch run only: add -" + list.letter);
  // The feed's links are what the address is for.
  if (!WebUrl.empty() && OfKind(WebOutputs, OutputKind::kFeed).empty())
    for (const WebFormat& format : WebFormats())
      if (format.kind == OutputKind::kFeed)
        Refuse("--web-url gives the Atom feed its links: add " + std::string(format.option));
}

void CheckWebOptions() {
  if (WebOutputs.empty() || !NewConfig) return;
  Refuse("no batch run: configuration file " + platform::Cp437ForMessage(ConfigFileName) + " " +
         ConfigLoadProblem() + "; the web outputs are written with the lists of a batch run only");
}
