#include "lists/webformat.h"

#include <algorithm>

#include "lists/webform.h"

namespace {

const WebFormat kFormats[] = {
    {"--html", "with -M: the Master list as an HTML page in FILE too", kMasterList, MakeHtmlPage},
    {"--json", "with -M: the Master list as a JSON document in FILE too", kMasterList,
     MakeJsonDocument},
    {"--text", "with -M: the Master list in UTF-8 in FILE too, for the web", kMasterList,
     MakeTextCopy},
    {"--recent-html", "with -N: the Recent list as an HTML page in FILE too", kRecentList,
     MakeHtmlPage},
    {"--recent-json", "with -N: the Recent list as a JSON document in FILE too", kRecentList,
     MakeJsonDocument},
    {"--recent-atom", "with -N: an Atom feed of the Recent list's files in FILE", kRecentList,
     MakeAtomFeed},
    {"--recent-text", "with -N: the Recent list in UTF-8 in FILE too, for the web", kRecentList,
     MakeTextCopy},
};

}  // namespace

std::span<const WebFormat> WebFormats() { return kFormats; }

const WebFormat* FindWebFormat(std::string_view option) {
  for (const WebFormat& format : kFormats)
    if (format.option == option) return &format;
  return nullptr;
}

void SetWebTarget(WebTargets& targets, const WebFormat& format, const ShortString& file) {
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
