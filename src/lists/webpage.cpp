#include <string>
#include <string_view>

#include "lists/newest.h"
#include "lists/webform.h"
#include "lists/weblinks.h"
#include "run/version.h"

namespace {

// One layout for every area's table: the columns have fixed widths, so that
// they line up from one area to the next; the description (the last
// column) takes the rest and wraps within it. On a narrow screen each file
// is a block of its own, the header text wraps, and an area's heading stays
// in view while its files scroll.
constexpr std::string_view kStyle =
    ":root{color-scheme:light dark}\n"
    "body{margin:0 auto;max-width:72em;padding:.5em 1em;font:1rem/1.4 system-ui,sans-serif;"
    "color:#111;background:#fff}\n"
    "a{color:#0645ad}\n"
    "h1{font-size:1.4rem;margin:.4em 0}\n"
    "pre{font:.9rem/1.15 ui-monospace,monospace;overflow-x:auto;margin:0 0 1em}\n"
    "h2{font-size:1.15rem;margin:1.6em 0 .4em;padding-bottom:.15em;border-bottom:2px solid #444}\n"
    "section>h2{position:sticky;top:0;z-index:1;background:#fff;padding-top:.3em}\n"
    "h2 .top{float:right;font-size:.85rem;font-weight:400}\n"
    "tr{scroll-margin-top:3em}\n"
    "tr:target{background:#fff3b0}\n"
    "nav ul{margin:.4em 0;padding:0;list-style:none;columns:18em}\n"
    "nav li{padding:.1em 0;break-inside:avoid}\n"
    ".count,.off{color:#666}\n"
    ".off td:nth-child(2){font-style:italic;white-space:normal}\n"
    ".files{overflow-x:auto}\n"
    "table{border-collapse:collapse;width:100%;table-layout:fixed}\n"
    "th,td{padding:.2em .5em;text-align:left;vertical-align:top;border-bottom:1px solid #ccc}\n"
    "th{border-bottom-color:#444;font-weight:600}\n"
    "th:nth-child(1){width:8.5em}th:nth-child(2){width:6.5em}th:nth-child(3){width:7em}\n"
    "td:nth-child(1){font-family:ui-monospace,monospace;white-space:nowrap}\n"
    "th:nth-child(2),td:nth-child(2){text-align:right;white-space:nowrap;"
    "font-variant-numeric:tabular-nums}\n"
    "td:nth-child(3){white-space:nowrap}\n"
    "td:last-child{overflow-wrap:anywhere}\n"
    ".total{margin:.5em 0 0}\n"
    ".up{margin:.2em 0 0;font-size:.9em}\n"
    "footer{margin-top:2em;padding-top:.5em;border-top:2px solid #444}\n"
    ".credit{font-size:.85em;color:#555}\n"
    "@media (prefers-color-scheme:dark){body,section>h2{color:#e6e6e6;background:#121212}"
    "a{color:#8ab4f8}h2,th,footer{border-color:#aaa}td,tr{border-color:#444}"
    ".count,.credit,.off{color:#999}tr:target{background:#3a3500}}\n"
    "@media (max-width:40em){pre{white-space:pre-wrap;overflow-wrap:anywhere}"
    "thead{position:absolute;left:-10000px}table,tbody,tr{display:block}"
    "tr{padding:.3em 0;border-bottom:1px solid #ccc}td{display:inline-block;padding:0 .6em 0 "
    "0;border:0}"
    "td:last-child{display:block}}\n"
    "@media print{body{max-width:none;padding:0;font-size:9pt}.files{overflow:visible}"
    "nav,.up,h2 .top{display:none}section>h2{position:static}"
    "thead{display:table-header-group}tr{break-inside:avoid}h2{break-after:avoid}}\n";

// The columns that differ: the Master page's "new" column, the Newest
// files table's area.
constexpr std::string_view kMasterColumns =
    "th:nth-child(4){width:3.5em}td:nth-child(4){font-weight:700}\n";
constexpr std::string_view kNewestColumns = "#newest th:nth-child(4){width:10em}\n";

// What the page of each list shows differently, by the list's number: the
// Master list's page has a New column; the Recent list's a table of its
// newest files first.
struct PageLook {
  std::string_view tableHead;  // of each area's table
  std::string_view columns;    // the style of its columns
  bool newColumn;
  bool newest;
  std::string_view namedTitle, title;  // after the BBS's name, or alone
  std::string_view ageLine;            // before the number of days
  std::string_view indexHeading;
  std::string_view otherPage;  // the link to the other list's page
};
constexpr PageLook kLooks[] = {
    {"<div class=\"files\"><table>\n<thead><tr><th scope=\"col\">Name</th>"
     "<th scope=\"col\">Size</th><th scope=\"col\">Date</th><th scope=\"col\">New</th>"
     "<th scope=\"col\">Description</th></tr></thead>\n<tbody>\n",
     kMasterColumns, true, false, " \u2014 all files, ", "All files, ",
     "<br>\nFiles marked new are less than ", "Areas", "New files"},
    {"<div class=\"files\"><table>\n<thead><tr><th scope=\"col\">Name</th>"
     "<th scope=\"col\">Size</th><th scope=\"col\">Date</th>"
     "<th scope=\"col\">Description</th></tr></thead>\n<tbody>\n",
     kNewestColumns, false, true, " \u2014 new files, ", "New files, ",
     "<br>\nAll files listed are less than ", "Areas with new files", "All files"},
};

constexpr std::string_view kMonths[] = {"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "October",  "November", "December"};

// "4 March 1991" of "1991-03-04".
std::string LongDate(const char (&iso)[10]) {
  int month = (iso[5] - '0') * 10 + (iso[6] - '0');
  std::string date(iso[8] == '0' ? std::string_view(iso + 9, 1) : std::string_view(iso + 8, 2));
  date += ' ';
  date += month >= 1 && month <= 12 ? kMonths[month - 1] : std::string_view("?");
  date += ' ';
  date.append(iso, 4);
  return date;
}

}  // namespace

std::string_view PageStyleStart() { return kStyle.substr(0, kStyle.find("nav ul")); }

namespace {

// The id of an area's heading, by its place in the area file.
void AppendAnchor(std::string& out, uint64_t index) {
  out += "area-";
  out += std::to_string(index);
}

// One row of the Recent page's Newest files table, formed when the file is
// kept for it.
struct NewestRow {
  std::string html;
};

// One page: its title, the header text, the date lines, links to the
// run's other outputs, (on the Recent page) the newest files, an index of
// the areas, one section per area with a table of its files, its total and
// a link back to the index, the grand total. The sections are streamed to
// the file as they come into a side file; the start of the page, with the
// index, is kept until the end, written to the page's file, and the
// sections are copied after it. The rows leave out the end tags of their
// cells, which HTML implies.
class HtmlPage : public Page {
 public:
  HtmlPage(const ShortString& name, const RunInfo& info, bool deferred)
      : Page(name, deferred, true), info_(info) {}
  void HeaderLine(std::string_view line) override {
    // The line break right after <pre> is not part of its text.
    if (!inHeader_) header_ += "<pre>\n";
    inHeader_ = true;
    AppendUtf8Html(header_, line);
    header_ += '\n';
    if (bbsName_.empty()) bbsName_ = HeadingWords(line);
  }
  void Area(uint64_t index, uint16_t number, std::string_view areaName) override {
    EndHeader();
    areaIndex_ = index;
    areaLabel_ = AreaLabel(areaName, index, info_);
    ids_.Area(number);
    index_ += "<li><a href=\"#";
    AppendAnchor(index_, index);
    index_ += "\">";
    index_ += areaLabel_;
    index_ += "</a> ";
    char* at = Put(out_.At(), "<section>\n<h2 id=\"area-");
    at = PutNumber(at, index);
    at = Put(at, "\">");
    at = Put(at, areaLabel_);
    out_.Advance(Put(at, " <a class=\"top\" href=\"#index\">Index</a></h2>\n"));
  }
  void File(const FileItem& f) override {
    if (!inTable_) out_.Write(look_.tableHead);
    inTable_ = true;
    char* at = Put(out_.At(), "<tr id=\"");
    char* id = at;
    at = ids_.Put(at, f.name, f.seen);
    std::string_view rowId(id, static_cast<std::size_t>(at - id));
    if (look_.newest) KeepNewest(f, rowId);
    // Texts of a fixed size (one branch for each) are copied faster.
    switch (f.mark) {
      case SizeMark::kSize:
        at = Put(at, "\"><td>");
        at = PutFileText(at, f, f.name, html_);
        at = Put(at, "<td title=\"");
        at = PutDigits(at, f);
        at = Put(at, " bytes\">");
        break;
      case SizeMark::kOffline:
      case SizeMark::kNotValidated:
        at = Put(at, "\" class=\"off\"><td>");
        at = PutFileText(at, f, f.name, html_);
        at = Put(at, "<td>");
        break;
    }
    at = PutSizeText(at, f);
    at = Put(at, "<td>");
    if (f.dated) at = Put(at, {f.iso, 10});
    if (!look_.newColumn)
      at = Put(at, "<td>");
    else if (f.star)
      at = Put(at, "<td>new<td>");
    else
      at = Put(at, "<td><td>");
    at = PutFileText(at, f, f.description, html_);
    out_.Advance(Put(at, "</tr>\n"));
  }
  void AreaTotal(const Totals& area) override {
    index_ += "<span class=\"count\">(";
    index_ += std::to_string(area.files);
    index_ += area.files == 1 ? " file)</span></li>\n" : " files)</span></li>\n";
    char* at = out_.At();
    if (inTable_) at = Put(at, "</tbody>\n</table></div>\n");
    inTable_ = false;
    at = Put(at, "<p class=\"total\">Total of ");
    at = PutNumber(at, area.files);
    at = Put(at, " files (");
    at = PutNumber(at, area.bytes);
    out_.Advance(Put(at,
                     " bytes) in this Area</p>\n"
                     "<p class=\"up\"><a href=\"#index\">Back to the index</a></p>\n</section>\n"));
  }
  void Finish(const Totals& total) override {
    EndHeader();
    char* at = Put(out_.At(), "</main>\n<footer>\n<p>Total number of files: ");
    at = PutNumber(at, total.files);
    at = Put(at, "<br>\nTotal number of bytes: ");
    at = PutNumber(at, total.bytes);
    at = Put(at, "</p>\n<p class=\"credit\">");
    at = PutText(at, Trimmed(CreditText()), html_);
    out_.Advance(Put(at, "</p>\n</footer>\n</body>\n</html>\n"));
    std::string top = Head();
    top += header_;
    if (look_.newest) AppendNewest(top);
    if (!index_.empty()) {
      top += "<nav id=\"index\" aria-labelledby=\"index-heading\">\n<h2 id=\"index-heading\">";
      top += look_.indexHeading;
      top += "</h2>\n<ul>\n";
      top += index_;
      top += "</ul>\n</nav>\n";
    }
    top += "<main>\n";
    Done(top);
  }

 private:
  static constexpr std::size_t kNewestRows = 50;
  // The most a Newest files row takes: its tags and numbers, the id, the
  // name and the description (8 bytes for each code), the area's label.
  static constexpr std::size_t kMostNewestRow = 2048;
  static_assert(160 + RowIds::kRoom +
                    8 * (sizeof FileRecord::FileName.text + sizeof FileRecord::Description.text +
                         sizeof AreaRecord::AreaName.text) <=
                kMostNewestRow);

  // "Demo BBS — all files, 4 March 1991"; without a header's name "All
  // files, 4 March 1991".
  std::string Title() const {
    std::string title;
    if (!bbsName_.empty()) {
      AppendUtf8Html(title, bbsName_);
      title += look_.namedTitle;
    } else {
      title += look_.title;
    }
    return title + LongDate(info_.created);
  }

  // The page up to its header text, with the links to the other outputs.
  std::string Head() const {
    std::string title = Title();
    std::string head =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<meta name=\"color-scheme\" content=\"light dark\">\n"
        "<meta name=\"generator\" content=\"Pelorin ";
    head += kProgramVersion;
    head += "\">\n<title>";
    head += title;
    head += "</title>\n";
    if (!info_.feed.empty())
      head += "<link rel=\"alternate\" type=\"application/atom+xml\" title=\"New files\" href=\"" +
              info_.feed + "\">\n";
    if (!info_.json.empty())
      head += "<link rel=\"alternate\" type=\"application/json\" href=\"" + info_.json + "\">\n";
    head += "<style>\n";
    head += kStyle;
    head += look_.columns;
    head += "</style>\n</head>\n<body>\n<header>\n<h1>";
    head += title;
    head += "</h1>\n";
    return head;
  }

  // Ends the header text and adds the date lines and the links, before the
  // first area.
  void EndHeader() {
    if (headerEnded_) return;
    headerEnded_ = true;
    if (inHeader_) header_ += "</pre>\n";
    header_ += "<p>This list created ";
    AppendText(header_, info_.stamp, html_);
    header_ += look_.ageLine;
    header_ += std::to_string(info_.daysRecent);
    header_ += " days old.</p>\n";
    std::string links;
    auto link = [&](const std::string& href, std::string_view text) {
      if (href.empty()) return;
      links += links.empty() ? "<p class=\"links\">" : " \u00B7 ";
      links += "<a href=\"" + href + "\">";
      links += text;
      links += "</a>";
    };
    link(info_.otherPage, look_.otherPage);
    link(info_.json, "JSON document");
    link(info_.feed, "Atom feed");
    if (!links.empty()) header_ += links + "</p>\n";
    header_ += "</header>\n";
  }

  // A file of the Recent page for its Newest files table, if it is among
  // the newest so far; its row formed here, in the memory of the one it
  // displaces.
  void KeepNewest(const FileItem& f, std::string_view rowId) {
    if (!newest_.Takes(RankDay(f.dated, f.day, createdDay_), areaIndex_, f.record)) return;
    char row[kMostNewestRow];
    char* at = Put(row, "<tr><td><a href=\"#");
    at = Put(at, rowId);
    at = Put(at, "\">");
    at = PutFileText(at, f, f.name, html_);
    at = Put(at, "</a><td>");
    at = PutSizeText(at, f);
    at = Put(at, "<td>");
    if (f.dated) at = Put(at, {f.iso, 10});
    at = Put(at, "<td><a href=\"#area-");
    at = PutNumber(at, areaIndex_);
    at = Put(at, "\">");
    at = Put(at, areaLabel_);
    at = Put(at, "</a><td>");
    at = PutFileText(at, f, f.description, html_);
    at = Put(at, "</tr>\n");
    newest_.Add([&](NewestRow& kept) { kept.html.assign(row, at); });
  }

  void AppendNewest(std::string& top) {
    if (newest_.empty()) return;
    top +=
        "<section id=\"newest\" aria-labelledby=\"newest-heading\">\n"
        "<h2 id=\"newest-heading\">Newest files</h2>\n"
        "<div class=\"files\"><table>\n<thead><tr><th scope=\"col\">Name</th>"
        "<th scope=\"col\">Size</th><th scope=\"col\">Date</th><th scope=\"col\">Area</th>"
        "<th scope=\"col\">Description</th></tr></thead>\n<tbody>\n";
    for (const auto& kept : newest_.Sorted()) top += kept.item.html;
    top += "</tbody>\n</table></div>\n</section>\n";
  }

  const GlyphTable& html_ = HtmlGlyphs();
  RunInfo info_;
  const PageLook& look_ = kLooks[info_.list->kind - 1];
  std::string header_;  // the header text, the date lines and the links
  std::string index_;   // the index's entries
  std::string bbsName_;
  std::string areaLabel_;
  uint64_t areaIndex_ = 0;
  uint32_t createdDay_ = IsoDayNumber(info_.created);
  RowIds ids_;
  Newest<NewestRow> newest_{kNewestRows};
  bool inHeader_ = false;
  bool headerEnded_ = false;
  bool inTable_ = false;
};

}  // namespace

std::unique_ptr<Page> MakeHtmlPage(const ShortString& name, const RunInfo& info, bool deferred) {
  return std::make_unique<HtmlPage>(name, info, deferred);
}
