/*
 * Forms the statistics as one HTML page that carries its own style and draws its charts as inline
 * SVG, without scripts. StatsHtml writes the head and then calls the four section functions in
 * page order. Each of them collects bars and table rows from the same FileStats and hands them to
 * Figure, which sets a chart beside its table. Labels and cells are taken as finished HTML, so
 * text from outside must be escaped before it enters a Bar or a row.
 */
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "lists/layout.h"
#include "lists/statsoutput.h"
#include "lists/webform.h"
#include "lists/webtext.h"
#include "run/version.h"

namespace {

// The list pages' start of a style, then the page's own: each chart beside
// its table, one above the other on a narrow screen, where the table of the
// areas shows each area as a block; the dark colours last, over both.
constexpr std::string_view kOwnStyle =
    "h1{font-size:1.4rem;margin:.6em 0 .2em}\n"
    ".figure{display:grid;grid-template-columns:minmax(0,1fr) minmax(0,1fr);gap:0 2em;"
    "align-items:start}\n"
    ".chart{display:block;font:12px system-ui,sans-serif;margin:.4em 0 1em}\n"
    ".chart text{fill:currentColor}\n"
    ".bar{fill:#3a6ea5}\n"
    "table{border-collapse:collapse;width:100%;margin:.4em 0 1em}\n"
    "th,td{padding:.2em .5em;text-align:left;vertical-align:top;border-bottom:1px solid #ccc}\n"
    "th{border-bottom-color:#444;font-weight:600}\n"
    ".n{text-align:right;white-space:nowrap;font-variant-numeric:tabular-nums}\n"
    "td:first-child{overflow-wrap:anywhere}\n"
    ".note{color:#555}\n"
    "footer{margin-top:2em;padding-top:.5em;border-top:2px solid #444}\n"
    ".credit{font-size:.85em;color:#555}\n"
    "@media (max-width:40em){.figure{display:block}.areas thead{position:absolute;"
    "left:-10000px}.areas tr{display:block;padding:.3em 0;border-bottom:1px solid #ccc}"
    ".areas td{display:inline-block;padding:0 .8em 0 0;border:0}"
    ".areas td:first-child{display:block;font-weight:600}"
    ".areas td[data-label]::before{content:attr(data-label) \": \"}}\n"
    "@media (prefers-color-scheme:dark){body,section>h2{color:#e6e6e6;background:#121212}"
    "a{color:#8ab4f8}"
    "h2,th,footer{border-color:#aaa}td,tr,.areas tr{border-color:#444}.note,.credit{color:#aaa}"
    ".bar{fill:#8ab4f8}}\n";

// One bar of a chart: its label (HTML) and its value.
struct Bar {
  // Written into the SVG text as it stands, so already escaped.
  std::string label;
  uint64_t value;
};

// Pixels for one bar with its label: the text's baseline at 12, the bar from 15 to 25, then 3 left
// free before the next.
constexpr int kRowHeight = 28;

// Takes a fraction and gives one decimal: 0.125 becomes "12.5%".
std::string Percent(double share) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f%%", share * 100);
  return text;
}

// A chart of horizontal bars, each under its label and value, the longest
// the chart's width; drawn by the page's style in its colours.
void AppendChart(std::string& out, std::string_view title, const std::vector<Bar>& bars) {
  if (bars.empty()) return;
  // The largest value sets the scale, so bars can be compared within one chart but not between
  // two.
  uint64_t most = 0;
  for (const Bar& b : bars) most = std::max(most, b.value);
  out += "<svg class=\"chart\" width=\"100%\" height=\"";
  // The height must be known before the bars are drawn: three bars need 3 * 28 + 2 = 86 pixels.
  out += std::to_string(static_cast<int>(bars.size()) * kRowHeight + 2);
  out += "\" role=\"img\" aria-label=\"";
  out += title;
  out += "\">\n<title>";
  out += title;
  out += "</title>\n";
  int top = 0;
  for (const Bar& b : bars) {
    char width[32];
    // The width is a percentage of the chart, so the bars follow the page's width without a
    // script. With values 50 and 200 they get 25.00% and 100.00%.
    std::snprintf(width, sizeof width, "%.2f", Share(b.value, most) * 100);
    out += "<text x=\"0\" y=\"" + std::to_string(top + 12) + "\">" + b.label + ": " +
           std::to_string(b.value) + "</text>";
    out += "<rect class=\"bar\" x=\"0\" y=\"" + std::to_string(top + 15) + "\" width=\"" + width +
           "%\" height=\"10\"/>\n";
    top += kRowHeight;
  }
  out += "</svg>\n";
}

// A table of one column of names and columns of numbers; cells as HTML.
void AppendTable(std::string& out, const std::vector<std::string>& heads,
                 const std::vector<std::vector<std::string>>& rows, std::string_view cls = {}) {
  out += cls.empty() ? "<table>\n<thead><tr>"
                     : "<table class=\"" + std::string(cls) + "\">\n<thead><tr>";
  // The first column holds names and stays left-aligned; the others get class n, which aligns
  // numbers to the right.
  for (std::size_t i = 0; i < heads.size(); ++i)
    out += (i ? "<th scope=\"col\" class=\"n\">" : "<th scope=\"col\">") + heads[i] + "</th>";
  out += "</tr></thead>\n<tbody>\n";
  for (const auto& row : rows) {
    out += "<tr>";
    // With a class given, each cell also reads heads[i], so a row must not have more cells than
    // there are heads.
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (!i) {
        out += "<td>" + row[i] + "</td>";
      } else {
        // On a narrow screen the style moves the head of the areas table out of view and shows
        // data-label before each number instead. The head is put into the attribute unescaped, so
        // it must hold no quotation mark.
        out +=
            cls.empty() ? "<td class=\"n\">" : "<td class=\"n\" data-label=\"" + heads[i] + "\">";
        out += row[i] + "</td>";
      }
    }
    out += "</tr>\n";
  }
  out += "</tbody>\n</table>\n";
}

// A section of charts beside their tables.
void BeginSection(std::string& out, std::string_view id, std::string_view heading) {
  // Leaves the section open: the caller adds its figures and notes and then writes the closing tag
  // itself.
  out += "<section id=\"";
  out += id;
  out += "\">\n<h2>";
  out += heading;
  out += "</h2>\n";
}

// The chart and the table are the two cells of the style's grid, so both must stay directly inside
// this div.
void Figure(std::string& out, std::string_view title, const std::vector<Bar>& bars,
            const std::vector<std::string>& heads,
            const std::vector<std::vector<std::string>>& rows, std::string_view cls = {}) {
  out += "<div class=\"figure\">\n";
  AppendChart(out, title, bars);
  AppendTable(out, heads, rows, cls);
  out += "</div>\n";
}

void TotalsSection(std::string& out, const FileStats& s) {
  const FileStats::Totals& t = s.totals();
  BeginSection(out, "totals", "Totals");
  // Only the three states are drawn. The byte total is left to the table, since on a common scale
  // it would shrink the file counts to nothing.
  std::vector<Bar> bars = {
      {"Online", t.online}, {"Offline", t.offline}, {"Not validated", t.notValidated}};
  std::vector<std::vector<std::string>> rows = {
      {"Files", std::to_string(t.files)},
      {"Bytes of the files there (online or not validated)", std::to_string(t.bytes)},
      {"Online", std::to_string(t.online)},
      {"Offline", std::to_string(t.offline)},
      {"Not validated", std::to_string(t.notValidated)},
      {"New (less than " + std::to_string(s.daysRecent()) + " days old)",
       std::to_string(t.recent)}};
  Figure(out, "Files by status", bars, {"", "Number"}, rows);
  out += "</section>\n";
}

// The JSON document has functions of the same names; the unnamed namespace in each source keeps
// them apart.
void Areas(std::string& out, const FileStats& s) {
  const FileStats::Totals& t = s.totals();
  BeginSection(out, "areas", "Areas");
  std::vector<Bar> bars;
  std::vector<std::vector<std::string>> rows;
  // A name that several areas share gets each one's number, as on the pages.
  std::map<std::string_view, int> uses;
  // All names are counted before any row is formed, so that the first of several equal names gets
  // its number too. Two areas called Games with the indexes 3 and 7 become "Games (area 3)" and
  // "Games (area 7)".
  for (const AreaCounts& a : s.areas()) ++uses[a.name];
  for (const AreaCounts& a : s.areas()) {
    std::string name;
    // The bar's label and the table's cell share this one escaped name; the count is looked up by
    // the raw one.
    AppendHtmlText(name, a.name);
    if (uses[a.name] > 1) name += " (area " + std::to_string(a.index) + ")";
    bars.push_back({name, a.files});
    // The cells follow the order of the heads given to Figure below. Share is the area's part of
    // all files, Offline the part of the area's own files.
    rows.push_back({name, std::to_string(a.files), std::to_string(a.bytes),
                    Percent(Share(a.files, t.files)),
                    a.dated ? std::string(a.newest, sizeof a.newest) : std::string("-"),
                    Percent(Share(a.offline, a.files))});
  }
  // AppendChart draws nothing without bars, but AppendTable would still write a head with no rows,
  // so an empty selection gets a note instead.
  if (rows.empty())
    out += "<p class=\"note\">No area is selected.</p>\n";
  else
    Figure(out, "Files by area", bars, {"Area", "Files", "Bytes", "Share", "Newest", "Offline"},
           rows, "areas");
  out += "</section>\n";
}

void Uploads(std::string& out, const FileStats& s) {
  BeginSection(out, "uploads", "Uploads by month");
  std::vector<Bar> bars;
  std::vector<std::vector<std::string>> rows;
  // Months without files keep their row and a bar of no width, so the time axis has no gaps.
  for (int m = 0; m < kMonths; ++m) {
    uint64_t files = s.months()[static_cast<std::size_t>(m)];
    bars.push_back({MonthName(s.firstMonth() + m), files});
    // The label is read back from the bar just added, so the push to bars must come first.
    rows.push_back({bars.back().label, std::to_string(files)});
  }
  Figure(out, "Uploads by month", bars, {"Month", "Files"}, rows);
  out += "<h2>Uploads by year, before</h2>\n";
  // Figure has already written the months into out, so both vectors can be used again for the
  // years.
  bars.clear();
  rows.clear();
  for (const auto& [year, files] : s.years()) {
    bars.push_back({std::to_string(year), files});
    rows.push_back({bars.back().label, std::to_string(files)});
  }
  if (rows.empty())
    out += "<p class=\"note\">No file is older.</p>\n";
  else
    Figure(out, "Uploads by year", bars, {"Year", "Files"}, rows);
  // These files are in neither chart, so the note accounts for them.
  out += "<p class=\"note\">Dated after this month: " + std::to_string(s.later()) +
         ". Without a date: " + std::to_string(s.undated()) + ".</p>\n</section>\n";
}

void Sizes(std::string& out, const FileStats& s) {
  BeginSection(out, "sizes", "File sizes");
  std::vector<Bar> bars;
  std::vector<std::vector<std::string>> rows;
  // The classes come in rising order and empty ones are shown too, which keeps the rows the same
  // from run to run.
  for (int k = 0; k < kSizeClasses; ++k) {
    uint64_t files = s.sizes()[static_cast<std::size_t>(k)];
    bars.push_back({SizeClassName(k), files});
    rows.push_back({bars.back().label, std::to_string(files)});
  }
  Figure(out, "Files by size", bars, {"Size", "Files"}, rows);
  out += "</section>\n";
}

}  // namespace

std::string StatsHtml(const FileStats& s, std::string_view stamp) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"color-scheme\" content=\"light dark\">\n"
      "<meta name=\"generator\" content=\"Pelorin ";
  out += kProgramVersion;
  out += "\">\n<title>File base statistics, ";
  AppendHtmlText(out, stamp);
  out += "</title>\n<style>\n";
  // The shared style goes first, so that where two rules weigh the same the page's own, coming
  // later, win.
  out += PageStyleStart();
  out += kOwnStyle;
  out += "</style>\n</head>\n<body>\n<header>\n<h1>File base statistics</h1>\n<p>Made ";
  AppendHtmlText(out, stamp);
  out +=
      ", of every file of the selected areas, whatever the lists show of them.</p>\n"
      "</header>\n<main>\n";
  TotalsSection(out, s);
  Areas(out, s);
  Uploads(out, s);
  Sizes(out, s);
  out += "</main>\n<footer>\n<p class=\"credit\">";
  // The credit is plain text, so it is trimmed and then escaped like the stamp above.
  AppendHtmlText(out, Trimmed(CreditText()));
  out += "</p>\n</footer>\n</body>\n</html>\n";
  return out;
}
