/*
 * Holds one constant table of output formats and the functions that look up, collect and filter
 * the targets naming its rows. An option is looked up first, and the row found goes with a file
 * name to SetWebTarget, which keeps the list in table order. The filters copy matching targets
 * without reordering them.
 */
#include "lists/webformat.h"

#include <algorithm>

#include "lists/statsoutput.h"
#include "lists/webform.h"

namespace {

// The texts of the statistics, as a page and as a document.
std::string StatsPage(const FileStats& stats, std::string_view stamp) {
  return StatsHtml(stats, stamp);
}
// Takes a stamp it does not use, so that both statistics makers fit the table's one function
// pointer type.
std::string StatsDocument(const FileStats& stats, std::string_view) { return StatsJson(stats); }

using enum OutputKind;

// Row order matters twice: it is the order of WebFormats and, through the row addresses, that of
// the targets. Rows with neither function are told apart by their kind alone.
const WebFormat kFormats[] = {
    {"--html", "with -M: the Master list as an HTML page in FILE too", kMasterList, kPage,
     MakeHtmlPage, nullptr},
    {"--json", "with -M: the Master list as a JSON document in FILE too", kMasterList, kJson,
     MakeJsonDocument, nullptr},
    {"--text", "with -M: the Master list in UTF-8 in FILE too, for the web", kMasterList, kText,
     MakeTextCopy, nullptr},
    {"--recent-html", "with -N: the Recent list as an HTML page in FILE too", kRecentList, kPage,
     MakeHtmlPage, nullptr},
    {"--recent-json", "with -N: the Recent list as a JSON document in FILE too", kRecentList, kJson,
     MakeJsonDocument, nullptr},
    {"--recent-atom", "with -N: an Atom feed of the Recent list's files in FILE", kRecentList,
     kFeed, MakeAtomFeed, nullptr},
    {"--recent-text", "with -N: the Recent list in UTF-8 in FILE too, for the web", kRecentList,
     kText, MakeTextCopy, nullptr},
    {"--ansi", "with -M: the Master list in colour for ANSI terminals in FILE too", kMasterList,
     kAnsi, nullptr, nullptr},
    {"--recent-ansi", "with -N: the Recent list in colour for ANSI terminals in FILE too",
     kRecentList, kAnsi, nullptr, nullptr},
    {"--stats-html", "with -M: statistics of the file base, with charts, in FILE", kMasterList,
     kStats, nullptr, StatsPage},
    {"--stats-json", "with -M: statistics of the file base as a JSON document in FILE", kMasterList,
     kStats, nullptr, StatsDocument},
};

}  // namespace

std::span<const WebFormat> WebFormats() { return kFormats; }

const WebFormat* FindWebFormat(std::string_view option) {
  for (const WebFormat& format : kFormats)
    if (format.option == option) return &format;
  return nullptr;
}

void SetWebTarget(WebTargets& targets, const WebFormat& format, const ShortString& file) {
  // Compares addresses, so format must be a row of the table itself, not a copy. With --html and
  // --recent-html present, adding --json stops at --recent-html and inserts before it; adding
  // --html again only replaces its file.
  auto at = std::find_if(targets.begin(), targets.end(),
                         [&](const WebTarget& t) { return t.format >= &format; });
  if (at != targets.end() && at->format == &format)
    at->file = file;
  else
    targets.insert(at, {&format, file});
}

WebTargets TargetsOf(const WebTargets& targets, ListKind list) {
  WebTargets of;
  for (const WebTarget& t : targets)
    if (t.format->list == list) of.push_back(t);
  return of;
}

WebTargets PagesOf(const WebTargets& targets) {
  WebTargets of;
  // Drops the ANSI and statistics rows, whose make is null, so that callers can call make on each
  // target left.
  for (const WebTarget& t : targets)
    if (t.format->make) of.push_back(t);
  return of;
}

WebTargets OfKind(const WebTargets& targets, OutputKind kind) {
  WebTargets of;
  for (const WebTarget& t : targets)
    if (t.format->kind == kind) of.push_back(t);
  return of;
}
