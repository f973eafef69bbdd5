/*
 * Holds the table that gives each long option its name, its usage text and the function that
 * carries it out, with the lookups on it. A parameter is split at its first "=": FindLongOption
 * matches the part before it to a row, and LongOptionValue gives the part after it, which the
 * row's take function expects. The lookups change nothing and refuse nothing; that is left to
 * their callers and to the take functions.
 */
#include "driver/options.h"

#include "driver/runchoices.h"
#include "driver/shareoptions.h"
#include "driver/weboptions.h"
#include "lists/weblist.h"

namespace {

// Each web output's option names its file.
template <ShortString WebTargets::*target>
void TakeWebOutput(const LongOption& option, std::string_view value) {
  // The member pointer is a template argument, so each row gets a plain function of its own that
  // fits the take pointer and already knows its target.
  TakeWebFile(WebOutputs.*target, option.name, value);
}

// In the order of the usage text.
constexpr LongOption kLongOptions[] = {
    {"--html", "FILE", "with -M: the Master list as an HTML page in FILE too",
     TakeWebOutput<&WebTargets::html>},
    {"--json", "FILE", "with -M: the Master list as a JSON document in FILE too",
     TakeWebOutput<&WebTargets::json>},
    {"--recent-html", "FILE", "with -N: the Recent list as an HTML page in FILE too",
     TakeWebOutput<&WebTargets::recentHtml>},
    {"--recent-json", "FILE", "with -N: the Recent list as a JSON document in FILE too",
     TakeWebOutput<&WebTargets::recentJson>},
    {"--recent-atom", "FILE", "with -N: an Atom feed of the Recent list's files in FILE",
     TakeWebOutput<&WebTargets::recentAtom>},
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
    {"--ansi", "FILE", "with -M: the Master list in colour for ANSI terminals in FILE too",
     TakeWebOutput<&WebTargets::ansi>},
    {"--recent-ansi", "FILE", "with -N: the Recent list in colour for ANSI terminals in FILE too",
     TakeWebOutput<&WebTargets::recentAnsi>},
    {"--stats-html", "FILE", "with -M: statistics of the file base, with charts, in FILE",
     TakeWebOutput<&WebTargets::statsHtml>},
    {"--stats-json", "FILE", "with -M: statistics of the file base as a JSON document in FILE",
     TakeWebOutput<&WebTargets::statsJson>},
    {"--help", "", "show this help and end (so do -h, -? and /?)", nullptr},
    {"--version", "", "show the version and end", nullptr},
};

// Folds ASCII letters only, so the result does not depend on the locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  // Equal lengths make b[i] valid below and keep a mere beginning from matching: --recent is not
  // --recent-html.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

}  // namespace

std::span<const LongOption> LongOptions() { return kLongOptions; }

// A bare "--" counts too; it matches no row, so it is refused as unknown.
bool IsLongOptionWord(std::string_view param) { return param.starts_with("--"); }

const LongOption* FindLongOption(std::string_view param) {
  // Without "=", find gives npos and substr keeps the whole word. The pointer returned leads into
  // the static table, so it stays valid for the whole run.
  std::string_view name = param.substr(0, param.find('='));
  for (const LongOption& option : kLongOptions)
    if (SameName(name, option.name)) return &option;
  return nullptr;
}

std::string_view LongOptionValue(std::string_view param) {
  // Later "=" signs belong to the value: --html=a=b gives "a=b". A bare --html and --html= both
  // give an empty value, so a caller that must tell them apart looks for the "=" itself.
  std::size_t equals = param.find('=');
  return equals == std::string_view::npos ? std::string_view() : param.substr(equals + 1);
}
