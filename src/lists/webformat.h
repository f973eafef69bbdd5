// The outputs made with the lists, one row each: the option that asks for
// one, its help text, the list it is made with, what it is and its maker. A
// new output is its writer (a Page, lists/webform.h) and one row here; the
// command line and the usage text take their rows from this table.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lists/listrows.h"
#include "platform/dos/types.h"

class FileStats;
class Page;
struct RunInfo;

// What an output is: a page of the web list (the page, the JSON document,
// the feed and the UTF-8 list, which the pages link to by their kind), the
// ANSI list (lists/ansilist.h), or the statistics of the Master run
// (lists/statsoutput.h).
enum class OutputKind : uint8_t { kPage, kJson, kFeed, kText, kAnsi, kStats };

struct WebFormat {
  std::string_view option;  // "--html", as the command line spells it
  std::string_view help;    // its text in the usage text
  ListKind list;            // made with this list, in its run of a batch run
  OutputKind kind;
  // A page: begins the output in the file name; deferred: put in place by
  // Commit.
  std::unique_ptr<Page> (*make)(const ShortString& name, const RunInfo& info, bool deferred);
  // The statistics: their text.
  std::string (*stats)(const FileStats& stats, std::string_view stamp);
};

// In the order of the usage text.
std::span<const WebFormat> WebFormats();

// The row of an option ("--html"); nullptr when none has it.
const WebFormat* FindWebFormat(std::string_view option);

// One output a run is asked for: its format and its file, as a DOS name.
struct WebTarget {
  const WebFormat* format;
  ShortString file;
};
// The outputs of a run, at most one of each format, in the table's order.
using WebTargets = std::vector<WebTarget>;

// Names the file of a format's output; the last one named counts.
void SetWebTarget(WebTargets& targets, const WebFormat& format, const ShortString& file);
// The targets of the outputs made with a list.
WebTargets TargetsOf(const WebTargets& targets, ListKind list);
// The targets of the pages (those with a maker), of the kind.
WebTargets PagesOf(const WebTargets& targets);
WebTargets OfKind(const WebTargets& targets, OutputKind kind);
