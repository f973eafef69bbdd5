#include <string>
#include <string_view>

#include "lists/webform.h"

namespace {

// One layout for every area's table: the columns have fixed widths, so that
// they line up from one area to the next; the description takes the rest
// and wraps within it. On a narrow screen each file is a block of its own.
constexpr std::string_view kStyle =
    ":root{color-scheme:light dark}\n"
    "body{margin:0 auto;max-width:72em;padding:.5em 1em;font:1rem/1.4 system-ui,sans-serif;"
    "color:#111;background:#fff}\n"
    "a{color:#0645ad}\n"
    "pre{font:.9rem/1.15 ui-monospace,monospace;overflow-x:auto;margin:0 0 1em}\n"
    "h2{font-size:1.15rem;margin:1.6em 0 .4em;padding-bottom:.15em;border-bottom:2px solid #444}\n"
    "nav ul{margin:.4em 0;padding:0;list-style:none;columns:18em}\n"
    "nav li{padding:.1em 0;break-inside:avoid}\n"
    ".count{color:#555;white-space:nowrap}\n"
    ".files{overflow-x:auto}\n"
    "table{border-collapse:collapse;width:100%;table-layout:fixed}\n"
    "th,td{padding:.2em .5em;text-align:left;vertical-align:top;border-bottom:1px solid #ccc}\n"
    "th{border-bottom-color:#444;font-weight:600}\n"
    "th:nth-child(1){width:8.5em}th:nth-child(2){width:5.5em}th:nth-child(3){width:7em}"
    "th:nth-child(4){width:3.5em}\n"
    "td:nth-child(1){font-family:ui-monospace,monospace;white-space:nowrap}\n"
    "th:nth-child(2),td:nth-child(2){text-align:right;white-space:nowrap;"
    "font-variant-numeric:tabular-nums}\n"
    "td:nth-child(3){white-space:nowrap}\n"
    "td:nth-child(4){font-weight:700}\n"
    "td:nth-child(5){overflow-wrap:anywhere}\n"
    ".total{margin:.5em 0 0}\n"
    ".up{margin:.2em 0 0;font-size:.9em}\n"
    "footer{margin-top:2em;padding-top:.5em;border-top:2px solid #444}\n"
    ".credit{font-size:.85em;color:#555}\n"
    "@media (prefers-color-scheme:dark){body{color:#e6e6e6;background:#121212}a{color:#8ab4f8}"
    "h2,th,footer{border-color:#aaa}td,tr{border-color:#444}.count,.credit{color:#aaa}}\n"
    "@media (max-width:40em){thead{position:absolute;left:-10000px}table,tbody,tr{display:block}"
    "tr{padding:.3em 0;border-bottom:1px solid #ccc}td{display:inline-block;padding:0 .6em 0 "
    "0;border:0}"
    "td:nth-child(5){display:block}}\n"
    "@media print{body{max-width:none;padding:0;font-size:9pt}.files{overflow:visible}"
    "nav,.up{display:none}thead{display:table-header-group}tr{break-inside:avoid}"
    "h2{break-after:avoid}}\n";

}  // namespace

std::string_view PageStyleStart() { return kStyle.substr(0, kStyle.find("nav ul")); }

namespace {

// The id of an area's heading, by its place in the area file.
void AppendAnchor(std::string& out, uint64_t index) {
  out += "area-";
  out += std::to_string(index);
}

// One page: the header text, the date lines, an index of the areas, one
// section per area with a table of its files, its total and a link back to
// the index, the grand total. The sections are streamed to the file as they
// come into a side file; the start of the page, with the index, is kept
// until the end, written to the page's file, and the sections are copied
// after it. The rows leave out the end tags of their cells,
// which HTML implies.
class HtmlPage : public Page {
 public:
  HtmlPage(const ShortString& name, const RunInfo& info, bool deferred)
      : Page(name, deferred, true), info_(info) {
    top_ =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<meta name=\"color-scheme\" content=\"light dark\">\n"
        "<meta name=\"generator\" content=\"Pelorin 1.00b\">\n<title>";
    top_ += info.listKind == kMasterList ? "File list, " : "New files, ";
    AppendText(top_, info.stamp, html_);
    top_ += "</title>\n<style>\n";
    top_ += kStyle;
    top_ += "</style>\n</head>\n<body>\n<header>\n";
  }
  void HeaderLine(std::string_view line) override {
    // The line break right after <pre> is not part of its text.
    if (!inHeader_) top_ += "<pre>\n";
    inHeader_ = true;
    AppendUtf8Html(top_, line);
    top_ += '\n';
  }
  void Area(uint64_t index, uint16_t, std::string_view areaName) override {
    EndHeader();
    index_ += "<li><a href=\"#";
    AppendAnchor(index_, index);
    index_ += "\">";
    AppendText(index_, areaName, html_);
    index_ += "</a> ";
    char* at = Put(out_.At(), "<section>\n<h2 id=\"area-");
    at = PutNumber(at, index);
    at = Put(at, "\">");
    at = PutText(at, areaName, html_);
    out_.Advance(Put(at, "</h2>\n"));
  }
  void File(const FileItem& f) override {
    if (!inTable_)
      out_.Write(
          "<div class=\"files\"><table>\n<thead><tr><th scope=\"col\">Name</th>"
          "<th scope=\"col\">Size</th><th scope=\"col\">Date</th><th scope=\"col\">New</th>"
          "<th scope=\"col\">Description</th></tr></thead>\n<tbody>\n");
    inTable_ = true;
    char* at = Put(out_.At(), "<tr><td>");
    at = PutFileText(at, f, f.name, html_);
    at = Put(at, "<td>");
    switch (f.mark) {
      case SizeMark::kSize:
        at = PutDigits(at, f);
        break;
      case SizeMark::kOffline:
        at = Put(at, "Offline");
        break;
      case SizeMark::kNotValidated:
        at = Put(at, "NOT Val");
        break;
    }
    at = Put(at, "<td>");
    if (f.dated) at = Put(at, {f.iso, 10});
    // Texts of a fixed size (one branch for each) are copied faster.
    if (f.star)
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
    if (!index_.empty()) {
      top_ += "<nav id=\"index\" aria-labelledby=\"index-heading\">\n<h2 id=\"index-heading\">";
      top_ += info_.listKind == kMasterList ? "Areas" : "Areas with new files";
      top_ += "</h2>\n<ul>\n";
      top_ += index_;
      top_ += "</ul>\n</nav>\n";
    }
    top_ += "<main>\n";
    Done(top_);
  }

 private:
  // Ends the header text and adds the date lines, before the first area.
  void EndHeader() {
    if (headerEnded_) return;
    headerEnded_ = true;
    if (inHeader_) top_ += "</pre>\n";
    top_ += "<p>This list created ";
    AppendText(top_, info_.stamp, html_);
    top_ += info_.listKind == kMasterList ? "<br>\nFiles marked new are less than "
                                          : "<br>\nAll files listed are less than ";
    top_ += std::to_string(info_.daysRecent);
    top_ += " days old.</p>\n</header>\n";
  }
  const GlyphTable& html_ = HtmlGlyphs();
  RunInfo info_;
  std::string top_;    // the page up to its index
  std::string index_;  // the index's entries
  bool inHeader_ = false;
  bool headerEnded_ = false;
  bool inTable_ = false;
};

}  // namespace

std::unique_ptr<Page> MakeHtmlPage(const ShortString& name, const RunInfo& info, bool deferred) {
  return std::make_unique<HtmlPage>(name, info, deferred);
}
