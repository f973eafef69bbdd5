// The statistics of the file base (--stats-json, --stats-html): the numbers
// against a hand-made BBS, the charts' bars against the numbers, the page
// in a browser.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "lists_fixture.h"

namespace {

using listtest::Chromium;
using listtest::Output;
using listtest::Quoted;
using listtest::Site;

// The document's values by their paths ("areas.0.files"), as JSON texts;
// the document is read by Python's own reader.
std::map<std::string, std::string> Flattened(const std::string& path) {
  // The script walks objects and lists down to their leaves and prints one "path=value" line for
  // each, so a list index becomes a path part, as in areas.0.files=5. An empty object or list
  // prints nothing and has no path. json.dumps writes a newline inside a string as \n, which keeps
  // a value on one line.
  static const char kScript[] =
      "import json, sys\n"
      "def walk(p, v):\n"
      "    if isinstance(v, dict):\n"
      "        for k, x in v.items(): walk(p + [k], x)\n"
      "    elif isinstance(v, list):\n"
      "        for i, x in enumerate(v): walk(p + [str(i)], x)\n"
      "    else: print(\".\".join(p) + \"=\" + json.dumps(v))\n"
      "walk([], json.load(open(sys.argv[1])))\n";
  // The script's stderr is folded into its output, so a Python traceback for a missing or
  // malformed document appears in the failure message. The run is not cut short here: the caller
  // then compares whatever was read.
  int status = -1;
  std::string out =
      Output("/usr/bin/python3 -c " + Quoted(kScript) + " " + Quoted(path) + " 2>&1", &status)
          .value_or("");
  EXPECT_EQ(status, 0) << out;
  std::map<std::string, std::string> values;
  std::istringstream lines(out);
  // The split is at the first '=', so a value may hold further ones. Strings keep their JSON
  // quotes, which is why the expected texts have them too.
  for (std::string line; std::getline(lines, line);)
    values[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
  return values;
}

// Today is Monday 4 March 1991: the months counted one by one are April
// 1989 to March 1991. Every status, size class and kind of date.
void FillStatsSite(Site& site) {
  // The third number is the size in blocks of 128 bytes: A1's 8 is 1024 bytes, the lowest size of
  // the second class. Bytes are summed without the offline files: A1, A3 and A5 give 8 + 40 + 0 =
  // 48 blocks, or 6144 bytes, though A2 and A4 still count as files and in the size classes. A4 is
  // both unvalidated and offline and counts as offline, so the three statuses add up to the 9
  // files.
  site.AddArea("Alpha", "ALPHA").files = {
      fixture::ListedFile("A1.ZIP", "online, new", 8, "03/04/91"),
      fixture::ListedFile("A2.ZIP", "offline, new", 1, "02/15/91", 0, false),
      fixture::ListedFile("A3.ZIP", "not validated", 40, "12/01/89", 1),
      fixture::ListedFile("A4.ZIP", "not validated, offline", 2, "05/05/85", 1, false),
      fixture::ListedFile("A5.ZIP", "no date", 0, "02/30/91"),
  };
  // These dates sit on the edges of the month chart. B2 falls on the first day of its first month,
  // and B3, one day earlier, goes to the year 1989 instead. B1 is dated after today but within
  // March 1991, so it counts in that month, while B4, in April, counts as later. The sizes are
  // 65535 + 7 + 100 + 1 = 65643 blocks, or 8402304 bytes.
  site.AddArea("Beta", "BETA").files = {
      fixture::ListedFile("B1.ZIP", "the largest", 65535, "03/10/91"),
      fixture::ListedFile("B2.ZIP", "the first month", 7, "04/01/89"),
      fixture::ListedFile("B3.ZIP", "the year before", 100, "03/31/89"),
      fixture::ListedFile("B4.ZIP", "after this month", 1, "04/01/91"),
  };
  // An area without files has no newest date and no files to divide by: its newest is null and its
  // offline share 0.0.
  site.AddArea("Empty", "EMPTY");
  // Clearing the flag takes this area out of the statistics, so there is no areas.3 and its file
  // is missing from the total of 9. The flag is found through the last area added, so this line
  // must directly follow that AddArea.
  site.AddArea("Not selected", "NOSEL").files = {fixture::ListedFile("N.ZIP", "n", 1)};
  site.config.AreaFlags[site.bbs.areas.back().number] = 0;
}

// Paths with their JSON texts. An empty text means that the path must be absent; a JSON empty
// string would still have its two quotes, so the two cannot be mixed up. The upload counts add up
// to the 9 files: 5 in the months, 2 in the years, 1 later and 1 undated (A5, as 30 February is no
// date). The 5 new files are more than A1 and A2, the two with a valid date in the 30 days up to
// today.
const std::vector<std::pair<std::string, std::string>> kExpected = {
    {"created", "\"1991-03-04\""},
    {"days_recent", "30"},
    {"total_files", "9"},
    {"total_bytes", "8408448"},
    {"totals.files", "9"},
    {"totals.bytes", "8408448"},
    {"totals.online", "6"},
    {"totals.offline", "2"},
    {"totals.not_validated", "1"},
    {"totals.new", "5"},
    {"areas.0.name", "\"Alpha\""},
    {"areas.0.index", "0"},
    {"areas.0.files", "5"},
    {"areas.0.bytes", "6144"},
    {"areas.0.share", "0.5556"},
    {"areas.0.bytes_share", "0.0007"},
    {"areas.0.newest", "\"1991-03-04\""},
    {"areas.0.offline", "2"},
    {"areas.0.offline_share", "0.4"},
    {"areas.1.files", "4"},
    {"areas.1.bytes", "8402304"},
    {"areas.1.share", "0.4444"},
    {"areas.1.bytes_share", "0.9993"},
    {"areas.1.newest", "\"1991-04-01\""},
    {"areas.1.offline", "0"},
    {"areas.2.name", "\"Empty\""},
    {"areas.2.files", "0"},
    {"areas.2.newest", "null"},
    {"areas.2.offline_share", "0.0"},
    {"areas.3.name", ""},  // no such area
    {"uploads.months.0.month", "\"1989-04\""},
    {"uploads.months.0.files", "1"},
    {"uploads.months.8.month", "\"1989-12\""},
    {"uploads.months.8.files", "1"},
    {"uploads.months.1.files", "0"},
    {"uploads.months.22.month", "\"1991-02\""},
    {"uploads.months.22.files", "1"},
    {"uploads.months.23.month", "\"1991-03\""},
    {"uploads.months.23.files", "2"},
    {"uploads.months.24.month", ""},
    {"uploads.years.0.year", "1985"},
    {"uploads.years.0.files", "1"},
    {"uploads.years.1.year", "1989"},
    {"uploads.years.1.files", "1"},
    {"uploads.years.2.year", ""},
    {"uploads.later", "1"},
    {"uploads.undated", "1"},
    {"sizes.0.from", "0"},
    {"sizes.0.below", "1024"},
    {"sizes.0.files", "5"},
    {"sizes.1.below", "4096"},
    {"sizes.1.files", "1"},
    {"sizes.2.files", "2"},
    {"sizes.3.files", "0"},
    {"sizes.7.from", "4194304"},
    {"sizes.7.files", "1"},
    {"sizes.10.below", "1073741824"},
    {"sizes.11.from", "1073741824"},
    {"sizes.11.below", "null"},
    {"sizes.11.files", "0"},
    {"sizes.12.files", ""},
};

// The same statistics whatever Show offline and Show unval say; with both
// on, the Master list's grand total is theirs.
TEST(FileStats, EveryRecordCountedWhateverTheListShows) {
  // Indexed by the value of the two settings, so that both runs' texts can be compared after the
  // loop.
  std::string documents[2], pages[2];
  for (uint8_t shown : {0, 1}) {
    SCOPED_TRACE(int(shown));
    Site site;
    FillStatsSite(site);
    site.config.ShowOffline = shown;
    site.config.ShowUnval = shown;
    site.Build();
    ASSERT_EQ(site.Run({"-M", "--stats-json=STATS.JSON", "--stats-html=stats.html"}).status, 0);
    documents[shown] = site.Read("STATS.JSON");
    pages[shown] = site.Read("stats.html");
    std::map<std::string, std::string> values = Flattened(site.root / "STATS.JSON");
    for (const auto& [key, expected] : kExpected) {
      // A missing path is read as an empty text, which fails for an ordinary entry and matches
      // those that must be absent.
      auto found = values.find(key);
      EXPECT_EQ(found == values.end() ? "" : found->second, expected) << key;
    }
    if (shown) {
      std::string list = site.Read("Pelorin.Lst");
      EXPECT_NE(list.find("Total number of files : 9 "), std::string::npos);
      EXPECT_NE(list.find("Total number of bytes : 8408448 "), std::string::npos);
    }
  }
  // The texts are compared whole, so anything that differed between two runs of the same day, such
  // as a time of day, would fail here as well.
  EXPECT_EQ(documents[0], documents[1]);
  EXPECT_EQ(pages[0], pages[1]);
}

// Labels, values and widths run in parallel, one entry for each bar. The rows of the table are
// read apart from the bars, so tabled may be of another length, or empty.
struct Chart {
  std::vector<std::string> labels;
  std::vector<uint64_t> values;
  std::vector<double> widths;    // in percent
  std::vector<uint64_t> tabled;  // the first number of each row of the table beside it
};

// The charts of the page by their names, read from its SVG and the tables.
std::map<std::string, Chart> ChartsOf(const std::string& page) {
  std::map<std::string, Chart> charts;
  // [^] matches newlines too, which a dot does not, and the lazy groups stop at the first closing
  // tag. The last group runs on to the next </table>: a figure without a table would swallow the
  // figure after it, and the count of charts in the test would then be short.
  const std::regex figure(
      "<div class=\"figure\">\n<svg[^>]* aria-label=\"([^\"]*)\">([^]*?)</svg>"
      "([^]*?)</table>");
  // The label's group is greedy, so the value is the number after the last ": ", even when a label
  // holds a colon itself. The rect must follow its text directly; a bar drawn in another form is
  // not read, and the comparison of the values then fails.
  const std::regex bar(
      "<text x=\"0\" y=\"[0-9]+\">([^<]*): ([0-9]+)</text><rect class=\"bar\" "
      "x=\"0\" y=\"[0-9]+\" width=\"([0-9.]+)%\" height=\"10\"/>");
  const std::regex row("<tr><td>[^<]*</td><td class=\"n\"[^>]*>([0-9]+)</td>");
  for (std::sregex_iterator f(page.begin(), page.end(), figure), end; f != end; ++f) {
    // Two figures with one name would add their bars to the same chart, and its values would then
    // be too many.
    Chart& chart = charts[(*f)[1]];
    // Copied into named strings because the iterators below keep pointing into them; a temporary
    // would be gone after the loop's first statement.
    const std::string svg = (*f)[2], table = (*f)[3];
    for (std::sregex_iterator b(svg.begin(), svg.end(), bar); b != end; ++b) {
      chart.labels.push_back((*b)[1]);
      chart.values.push_back(std::stoull((*b)[2]));
      chart.widths.push_back(std::stod((*b)[3]));
    }
    for (std::sregex_iterator r(table.begin(), table.end(), row); r != end; ++r)
      chart.tabled.push_back(std::stoull((*r)[1]));
  }
  return charts;
}

// Each chart's bars hold the document's numbers, the longest the chart's
// width and each other one in proportion; the table beside it holds them
// too. The page is valid HTML5, and needs nothing from outside.
TEST(FileStats, ChartsDrawTheNumbers) {
  Site site;
  FillStatsSite(site);
  site.Build();
  ASSERT_EQ(site.Run({"-M", "--stats-json=stats.json", "--stats-html=stats.html"}).status, 0);
  std::map<std::string, std::string> values = Flattened(site.root / "stats.json");
  const std::string page = site.Read("stats.html");
  std::map<std::string, Chart> charts = ChartsOf(page);
  // Collects one number per index from 0 up to count. A path that is not there makes at() throw,
  // which fails the test rather than passing for a zero.
  auto numbers = [&](const std::string& prefix, const std::string& suffix, int count) {
    std::vector<uint64_t> found;
    for (int i = 0; i < count; ++i)
      found.push_back(std::stoull(values.at(prefix + std::to_string(i) + suffix)));
    return found;
  };
  const struct {
    std::string chart;
    std::vector<uint64_t> values;
    bool tabled;
  } cases[] = {
      {"Files by status",
       {std::stoull(values.at("totals.online")), std::stoull(values.at("totals.offline")),
        std::stoull(values.at("totals.not_validated"))},
       false},
      {"Files by area", numbers("areas.", ".files", 3), true},
      {"Uploads by month", numbers("uploads.months.", ".files", 24), true},
      {"Uploads by year", numbers("uploads.years.", ".files", 2), true},
      {"Files by size", numbers("sizes.", ".files", 12), true},
  };
  // Counted before the loop, since charts[c.chart] adds an empty chart for a name that the page
  // does not have.
  EXPECT_EQ(charts.size(), std::size(cases));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chart);
    const Chart& chart = charts[c.chart];
    EXPECT_EQ(chart.values, c.values);
    if (c.tabled) {
      EXPECT_EQ(chart.tabled, c.values);
    }
    // The longest bar is the 100 % of its own chart: the statuses 6, 2 and 1 give 100, 33.33 and
    // 16.67. Each case holds at least one counted file, so the division below is never by zero.
    uint64_t most = *std::max_element(c.values.begin(), c.values.end());
    ASSERT_EQ(chart.widths.size(), c.values.size());
    // The tolerance leaves room for widths rounded to two decimals, which are at most 0.005 off.
    for (std::size_t i = 0; i < c.values.size(); ++i)
      EXPECT_NEAR(chart.widths[i], 100.0 * static_cast<double>(c.values[i]) / most, 0.006)
          << chart.labels[i];
  }
  EXPECT_EQ(charts["Uploads by month"].labels.front(), "1989-04");
  // The label is compared as it stands in the page's source, with its entity not decoded.
  EXPECT_EQ(charts["Files by size"].labels.back(), "&ge; 1 GB");
  for (const char* outside : {"<script", "<link", "src=", "url(", "@import", "<img", "href="})
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  int status = -1;
  Output("/usr/bin/python3 -c 'import html5lib' 2>/dev/null", &status);
  // Without html5lib the test ends here and passes on the checks above.
  if (status != 0) return;
  std::string errors = Output("/usr/bin/python3 -c " +
                              Quoted("import sys, html5lib\n"
                                     "p = html5lib.HTMLParser(strict=False)\n"
                                     "p.parse(open(sys.argv[1], \"rb\"))\n"
                                     "print(*p.errors, sep=\"\\n\")\n") +
                              " " + Quoted(site.root / "stats.html") + " 2>&1")
                           .value_or("no run");
  // With no errors, print(*[]) still writes its line end, so a valid page gives a single newline.
  // A parser that could not be run gives "no run" and fails.
  EXPECT_EQ(errors, "\n");
}

// At 360 px and at 1280 px, light and dark: nothing needs scrolling
// sideways, and the page and its bars take the scheme's colours. The page
// is measured through a page that frames it and runs a small script; a
// screenshot of it is kept for each (in the build tree, web-screenshots).
// Areas of one name are told apart by their numbers, as on the list pages.
TEST(FileStats, AreasOfOneNameCarryTheirNumbers) {
  Site site;
  // The two areas differ in their directories alone. Games has a name of its own and must stay
  // without a number, which shows that the number is added for doubles and not for all.
  for (const char* dir : {"ONE", "TWO"})
    site.AddArea("Sysop Tools", dir).files = {fixture::ListedFile("A.ZIP", "a", 1)};
  site.AddArea("Games", "GAMES").files = {fixture::ListedFile("G.ZIP", "g", 1)};
  site.Build();
  ASSERT_EQ(site.Run({"-M", "--stats-html=stats.html"}).status, 0);
  const std::string page = site.Read("stats.html");
  for (const char* label : {"Sysop Tools (area 0)", "Sysop Tools (area 1)"})
    EXPECT_NE(page.find(label), std::string::npos) << label;
  EXPECT_EQ(page.find("Games (area"), std::string::npos);
}

TEST(FileStats, PageInABrowserLightAndDark) {
  fixture::TempDir profile;
  // An empty command line means that no browser was found; the test is then reported as skipped,
  // not as passed.
  if (Chromium(profile, "").empty()) GTEST_SKIP() << "chromium is not installed";
  Site site;
  FillStatsSite(site);
  // Without a name this long, the check at 360 px would not show whether a label wraps or widens
  // the page.
  site.AddArea("An area whose name is long enough to wrap on a telephone's screen", "LONG")
      .files = {fixture::ListedFile("L.ZIP", "l", 1, "03/01/91")};
  site.Build();
  ASSERT_EQ(site.Run({"-M", "--stats-html=stats.html"}).status, 0);
  // This is a printf format with one %d for the frame's width, so any other percent sign added to
  // it must be doubled. The script reaches the frame and the pre element through their ids, which
  // browsers offer as global names. The fields are joined with | because the colours hold commas.
  static const char kMeasure[] =
      "<!DOCTYPE html>\n<body style=\"margin:0\">\n"
      "<iframe id=\"f\" src=\"stats.html\" width=\"%d\" height=\"800\" "
      "style=\"border:0;display:block\"></iframe>\n<pre id=\"measured\"></pre>\n<script>\n"
      "f.onload = () => {\n"
      "  const doc = f.contentDocument, d = doc.documentElement;\n"
      "  const style = e => getComputedStyle(doc.querySelector(e));\n"
      "  measured.textContent = [d.scrollWidth, f.contentWindow.innerWidth,\n"
      "    style(\"body\").backgroundColor, style(\".bar\").fill,\n"
      "    style(\"section>h2\").backgroundColor].join(\"|\");\n"
      "};\n</script>\n";
  std::filesystem::create_directories(PELORIN_SCREENSHOTS_DIR);
  // The colours are written as getComputedStyle returns them, with a space after each comma, since
  // they are compared as texts.
  const struct {
    bool dark;
    std::string background, bar;
  } schemes[] = {{false, "rgb(255, 255, 255)", "rgb(58, 110, 165)"},
                 {true, "rgb(18, 18, 18)", "rgb(138, 180, 248)"}};
  for (const auto& scheme : schemes) {
    for (int width : {360, 1280}) {
      SCOPED_TRACE(std::to_string(width) + (scheme.dark ? " dark" : " light"));
      char wrapper[sizeof kMeasure + 8];
      std::snprintf(wrapper, sizeof wrapper, kMeasure, width);
      fixture::WriteFile(site.root / "measured.html", wrapper);
      // The frame sets the width that is measured, so a window of 500 px serves for the 360 px
      // case. The file access option is needed because the browser treats local files as separate
      // origins, and the script could not look into the frame without it.
      std::string options =
          " --allow-file-access-from-files --window-size=" + std::to_string(std::max(width, 500)) +
          ",800 " + (scheme.dark ? "--force-dark-mode " : "");
      const std::string url = Quoted("file://" + site.root / "measured.html");
      int status = -1;
      std::string dom =
          Output(Chromium(profile, options + "--dump-dom " + url) + " 2>/dev/null", &status)
              .value_or("");
      ASSERT_EQ(status, 0);
      std::smatch m;
      ASSERT_TRUE(std::regex_search(dom, m, std::regex("<pre id=\"measured\">([^<]*)</pre>")));
      std::vector<std::string> measured;
      std::istringstream parts(m[1].str());
      for (std::string part; std::getline(parts, part, '|');) measured.push_back(part);
      // If the script did not run, the pre element is empty and still matches the expression
      // above, but gives no parts. This check then stops the test before the fields are used.
      ASSERT_EQ(measured.size(), 5u);
      // Shows that the page was laid out at the width asked for; otherwise the scroll width below
      // would prove nothing about it.
      EXPECT_EQ(std::stol(measured[1]), width);
      EXPECT_LE(std::stol(measured[0]), width);
      EXPECT_EQ(measured[2], scheme.background);
      EXPECT_EQ(measured[3], scheme.bar);
      EXPECT_EQ(measured[4], scheme.background);  // a heading's text stays readable
      std::string shot = std::string(PELORIN_SCREENSHOTS_DIR) + "/stats-" + std::to_string(width) +
                         (scheme.dark ? "-dark" : "-light") + ".png";
      // A picture left by an earlier run would satisfy the check for the file even if the browser
      // wrote none now.
      std::filesystem::remove(shot);
      Output(Chromium(profile, " --window-size=" + std::to_string(std::max(width, 500)) + ",1600 " +
                                   (scheme.dark ? "--force-dark-mode " : "") +
                                   "--screenshot=" + Quoted(shot) + " " +
                                   Quoted("file://" + site.root / "stats.html")) +
                 " >/dev/null 2>&1",
             &status);
      EXPECT_EQ(status, 0);
      EXPECT_TRUE(fixture::Exists(shot)) << shot;
    }
  }
}

}  // namespace
