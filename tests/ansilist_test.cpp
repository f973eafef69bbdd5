// The ANSI lists (--ansi, --recent-ansi): the list's own bytes with colour
// codes between them, rendered by a terminal emulator, and the SAUCE record
// at their end.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "lists_fixture.h"

namespace {

using listtest::Output;
using listtest::Quoted;
using listtest::Site;

// The list a terminal shows of a file (its text up to an end-of-file byte,
// code page 437), row by row: the row's text (UTF-8, blanks at the end
// left out), a tab, and one letter for each of its cells' colours: k r g y
// b m c w (black to white) or d (the default), a capital when bold.
std::vector<std::string> Rendered(const std::string& path, int rows) {
  static const char kScript[] =
      "import sys, pyte\n"
      "text = open(sys.argv[1], \"rb\").read().split(b\"\\x1a\")[0].decode(\"cp437\")\n"
      "screen = pyte.Screen(80, int(sys.argv[2]))\n"
      "pyte.Stream(screen).feed(text)\n"
      "letters = {\"black\": \"k\", \"red\": \"r\", \"green\": \"g\", \"brown\": \"y\", \"blue\": "
      "\"b\",\n"
      "           \"magenta\": \"m\", \"cyan\": \"c\", \"white\": \"w\", \"default\": \"d\"}\n"
      "for y in range(screen.lines):\n"
      "    row = screen.buffer[y]\n"
      "    shown = \"\".join(row[x].data for x in range(80)).rstrip()\n"
      "    codes = \"\"\n"
      "    for x in range(len(shown)):\n"
      "        c = letters.get(row[x].fg, \"?\")\n"
      "        codes += c.upper() if row[x].bold else c\n"
      "    sys.stdout.buffer.write((shown + \"\\t\" + codes + \"\\n\").encode(\"utf-8\"))\n";
  int status = -1;
  std::string out = Output("/usr/bin/python3 -c " + Quoted(kScript) + " " + Quoted(path) + " " +
                               std::to_string(rows) + " 2>&1",
                           &status)
                        .value_or("");
  EXPECT_EQ(status, 0) << out;
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(out.substr(at, end - at));
  return lines;
}

bool HavePyte() {
  int status = -1;
  Output("/usr/bin/python3 -c 'import pyte' 2>/dev/null", &status);
  return status == 0;
}

uint32_t LittleEndian(const std::string& bytes, std::size_t at, int n) {
  uint32_t value = 0;
  for (int i = n - 1; i >= 0; --i)
    value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

// A site with every kind of line: a header, a new file, an old one, one
// offline and one not validated.
void FillColourSite(Site& site) {
  site.config.ShowOffline = 1;
  site.config.ShowUnval = 1;
  site.config.MasterHeader.assign("Master.Hdr");
  site.config.RecentHeader.assign("Master.Hdr");
  site.AddArea("Utilities", "UTIL").files = {
      fixture::ListedFile("NEW.ZIP", "A new file", 16, "03/01/91"),
      fixture::ListedFile("OLD.ZIP", "An old file", 8, "01/01/90"),
      fixture::ListedFile("OFF.ZIP", "An offline file", 2, "03/02/91", 0, false),
      fixture::ListedFile("UNVAL.ZIP", "Not validated", 3, "01/02/90", 1),
  };
}

// The ANSI list shows what the list holds, cell for cell, in the colours of
// its kinds of line; without its colour codes it is the list byte for byte.
// Its SAUCE record names it and its shape.
TEST(AnsiList, RenderedInATerminalEmulatorWithItsSauceRecord) {
  Site site;
  FillColourSite(site);
  site.Build();
  fixture::WriteFile(site.root / "Master.Hdr", "\xBA The Demo Board \xBA\r\n");
  ASSERT_EQ(site.Run({"-M", "-N", "--ansi=LIST.ANS", "--recent-ansi=new.ans"}).status, 0);
  const struct {
    const char *ansi, *list;
  } lists[] = {{"LIST.ANS", "Pelorin.Lst"}, {"new.ans", "Pelorin.New"}};
  for (const auto& l : lists) {
    SCOPED_TRACE(l.ansi);
    const std::string ansi = site.Read(l.ansi), list = site.Read(l.list);
    ASSERT_GT(ansi.size(), 129u);
    const std::string text = ansi.substr(0, ansi.size() - 129);
    EXPECT_EQ(std::regex_replace(text, std::regex("\x1B\\[[0-9;]*m"), ""), list);
    EXPECT_EQ(text.substr(text.size() - 4), "\x1B[0m");

    const std::string sauce = ansi.substr(ansi.size() - 128);
    EXPECT_EQ(ansi[ansi.size() - 129], '\x1A');
    EXPECT_EQ(sauce.substr(0, 7), "SAUCE00");
    EXPECT_EQ(sauce.substr(7, 35), "The Demo Board" + std::string(21, ' '));
    EXPECT_EQ(sauce.substr(42, 20), "Sysop" + std::string(15, ' '));
    EXPECT_EQ(sauce.substr(62, 20), std::string(20, ' '));
    EXPECT_EQ(sauce.substr(82, 8), "19910304");
    EXPECT_EQ(LittleEndian(sauce, 90, 4), text.size());
    EXPECT_EQ(sauce[94], 1);  // character
    EXPECT_EQ(sauce[95], 1);  // ANSi
    EXPECT_EQ(LittleEndian(sauce, 96, 2), 80u);
    const auto lines = static_cast<uint32_t>(std::count(list.begin(), list.end(), '\n'));
    EXPECT_EQ(LittleEndian(sauce, 98, 2), lines);
    EXPECT_EQ(LittleEndian(sauce, 100, 4), 0u);  // TInfo3, TInfo4
    EXPECT_EQ(sauce[104], 0);                    // no comments
    EXPECT_EQ(sauce.substr(106), "IBM VGA" + std::string(15, '\0'));

    if (!HavePyte()) continue;
    const int rows = static_cast<int>(lines) + 1;
    std::vector<std::string> shown = Rendered(site.root / l.ansi, rows);
    std::vector<std::string> plain = Rendered(site.root / l.list, rows);
    ASSERT_EQ(shown.size(), plain.size());
    // Row by row the same text, and the plain list in the default colour.
    for (std::size_t i = 0; i < shown.size(); ++i) {
      EXPECT_EQ(shown[i].substr(0, shown[i].find('\t')), plain[i].substr(0, plain[i].find('\t')));
      EXPECT_EQ(plain[i].find_first_not_of('d', plain[i].find('\t') + 1), std::string::npos);
    }
    // "-": no such row.
    auto colours = [&](const std::string& start) {
      for (const std::string& row : shown)
        if (row.rfind(start, 0) == 0) return row.substr(row.find('\t') + 1);
      return std::string("-");
    };
    const bool master = l.list == std::string("Pelorin.Lst");
    auto star = [&](char c, std::size_t size) {  // the mark in column 22
      std::string line(size, c);
      if (master) line[21] = 'R';
      return line;
    };
    const struct {
      std::string row, colours;
    } cases[] = {
        {"\u2551 The Demo Board \u2551", std::string(18, 'c')},
        {"     This list created", std::string(38, 'W')},
        {" \u2551 Utilities \u2551", std::string(14, 'Y')},
        {"NEW.ZIP", star('w', 32)},
        {"OLD.ZIP", master ? std::string(33, 'w') : "-"},
        {"OFF.ZIP", star('K', 37)},
        {"UNVAL.ZIP", master ? std::string(35, 'K') : "-"},
        {"> Total of", "g*"},  // every cell
        {"\u2554\u2550", std::string(80, 'C')},
    };
    for (const auto& c : cases) {
      std::string found = colours(c.row);
      if (c.colours.ends_with('*'))
        EXPECT_EQ(found, std::string(std::max<std::size_t>(found.size(), 1), c.colours[0]))
            << c.row;
      else
        EXPECT_EQ(found, c.colours) << c.row;
    }
  }
}

}  // namespace
