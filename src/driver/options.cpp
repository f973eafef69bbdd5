#include "driver/options.h"

#include <vector>

#include "driver/runchoices.h"
#include "driver/shareoptions.h"
#include "driver/weboptions.h"
#include "lists/webformat.h"

namespace {

// Each web output's option names its file.
void TakeWebOutput(const LongOption& option, std::string_view value) {
  TakeWebFile(*FindWebFormat(option.name), value);
}

// After the outputs' options, in the order of the usage text.
constexpr LongOption kOtherOptions[] = {
    {"--web-url", "URL", "the address the outputs are published at: the feed's links made absolute",
     [](const LongOption& option, std::string_view value) { TakeWebUrl(option.name, value); }},
    {"--wait", "SECONDS",
     "wait at most SECONDS for another run of this BBS to end (0: not at all; a batch run "
     "waits 3600 by default)",
     TakeWait},
    {"--keep-root", "",
     "run as root also in a BBS home of another user's (by default root "
     "runs as the home's owner)",
     TakeKeepRoot},
    {"--days", "N", "with -M or -N: new is under N days old, this run only", TakeDays},
    {"--areas", "LIST", "with -M or -N: only these areas (numbers of the Areas screen)", TakeAreas},
    {"--sort", "KEY", "with -M or -N: each area's files by name, date or size", TakeSort},
    {"--reverse", "", "with --sort: the other way round", TakeReverse},
    {"--orphans", "FILE", "with -M or -N: the files that no record names, in FILE", TakeOrphans},
    {"--help", "", "show this help and end (so do -h, -? and /?)", nullptr},
    {"--version", "", "show the version and end", nullptr},
};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// The rows of the web outputs come from their table.
std::vector<LongOption> MakeLongOptions() {
  std::vector<LongOption> options;
  for (const WebFormat& format : WebFormats())
    options.push_back({format.option, "FILE", format.help, TakeWebOutput});
  options.insert(options.end(), std::begin(kOtherOptions), std::end(kOtherOptions));
  return options;
}

}  // namespace

std::span<const LongOption> LongOptions() {
  static const std::vector<LongOption> options = MakeLongOptions();
  return options;
}

bool IsLongOptionWord(std::string_view param) { return param.starts_with("--"); }

const LongOption* FindLongOption(std::string_view param) {
  std::string_view name = param.substr(0, param.find('='));
  for (const LongOption& option : LongOptions())
    if (SameName(name, option.name)) return &option;
  return nullptr;
}

std::string_view LongOptionValue(std::string_view param) {
  std::size_t equals = param.find('=');
  return equals == std::string_view::npos ? std::string_view() : param.substr(equals + 1);
}
