// The Areas selection screen: run on its own on a bare page with a table of
// our own and scripted keys, and through the whole program for the reviewed
// page dumps.
#include "setup/areas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "config/config.h"
#include "platform/dos/errors.h"
#include "platform/pc/console.h"
#include "platform/pc/headless.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/video.h"
#include "screen/writer.h"
#include "setup/frame.h"
#include "setup_fixture.h"

namespace {

using namespace setuptest;

// A bare page with the cursor hidden and a table of `records` areas (area i:
// index i, AreaNumber i, "Name i", not selected); LastArea is records - 1 even when the
// table cannot hold them all. The table of the test before is put back after.
struct Bench {
  explicit Bench(int records) {
    platform::SetHost(&host);
    ResetPage();
    ShowCursor(false);
    for (int i = 0; i < kMaxAreas; ++i) {
      AreaTable[i] = AreaEntry{};
      if (i < records) {
        AreaTable[i].AreaIndex = static_cast<uint16_t>(i);
        AreaTable[i].AreaNumber = static_cast<uint16_t>(i);
        AreaTable[i].Name = "Name " + std::to_string(i);
      }
    }
    LastArea = static_cast<int16_t>(records - 1);
  }
  ~Bench() {
    platform::SetHost(nullptr);
    std::copy(std::begin(savedTable), std::end(savedTable), std::begin(AreaTable));
    LastArea = savedLast;
  }
  // Runs the screen; the script's last key must be the one that leaves it.
  void Run(const Script& script) { RunScreen(host, script, AreasScreen); }

  std::vector<AreaEntry> savedTable{std::begin(AreaTable), std::end(AreaTable)};
  int16_t savedLast = LastArea;
  ScriptHost host;
};

Script Typed(std::string_view text) { return Script{} + Type(text); }

std::set<int> SelectedAreas() {
  std::set<int> selected;
  for (int i = 0; i < kMaxAreas; ++i)
    if (AreaTable[i].Selected != 0) selected.insert(i);
  return selected;
}

// The 51 cells of the list line on a row, text and attributes: the entry's
// mark, number and name, or blanks when entry is -1.
void ExpectLine(const Snap& snap, int row, int entry) {
  std::string text(51, ' '), attrs(51, '\0');
  if (entry >= 0) {
    const AreaEntry& area = AreaTable[entry];
    std::string number = std::to_string(area.AreaIndex);
    text[2] = area.Selected ? '*' : ' ';
    attrs[2] = 0x0F;
    text.replace(5, number.size(), number);
    attrs.replace(5, number.size(), number.size(), 0x0E);
    text.replace(9, area.Name.size(), area.Name);
    attrs.replace(9, area.Name.size(), area.Name.size(), 0x07);
  }
  EXPECT_EQ(snap.Text(11, row, 51), text) << "row " << row;
  EXPECT_EQ(snap.Attrs(11, row, 51), attrs) << "row " << row;
}

// A page that starts on `first`, blank past the last area shown.
void ExpectPageFrom(const Snap& snap, int first, int lastShown) {
  for (int line = 1; line <= 20; ++line) {
    int entry = first + line - 1;
    ExpectLine(snap, line + 1, entry <= lastShown ? entry : -1);
  }
}

// The first entry of the page shown, from the number at column 16 of row 2.
int FirstShown(const Snap& snap) {
  std::string digits = snap.Text(16, 2, 4);
  digits.erase(digits.find_last_not_of(' ') + 1);
  return digits.empty() ? -1 : std::stoi(digits);
}

// Enter after Enter: the first area shown on each page, and each page whole.
TEST(AreasScreen, Paging) {
  std::vector<int> many;
  for (int first = 0; first <= 1000; first += 20) many.push_back(first);
  many.insert(many.end(), {1004, 0});
  const struct {
    int records;
    std::vector<int> firsts;  // the page opened, then after each Enter
  } cases[] = {
      {100, {0, 20, 40, 60, 80, 0}},
      {50, {0, 20, 30, 0}},
      {40, {0, 20, 0}},
      {21, {0, 1, 0}},
      {20, {0, 0}},
      {7, {0, 0}},
      {1, {0, 0}},
      {0, {0, 0}},  // twenty blank lines
      {1024, many},
      {1030, many},  // the table holds the first 1024
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.records);
    Bench bench(c.records);
    Script keys{kSnap};
    for (std::size_t i = 1; i < c.firsts.size(); ++i) keys += {kEnter, kSnap};
    bench.Run(keys + kEsc);
    int lastShown = std::min(c.records, kMaxAreas) - 1;
    ASSERT_EQ(bench.host.snaps.size(), c.firsts.size());
    for (std::size_t i = 0; i < c.firsts.size(); ++i) {
      SCOPED_TRACE(i);
      const Snap& snap = bench.host.snaps[i];
      EXPECT_EQ(FirstShown(snap), c.records == 0 ? -1 : c.firsts[i]);
      ExpectPageFrom(snap, c.firsts[i], lastShown);
      EXPECT_FALSE(snap.cursorShown);
    }
    EXPECT_TRUE(SelectedAreas().empty());
  }
}

// Keys other than Enter, Space, Tab and Esc draw the same page again.
TEST(AreasScreen, OtherKeysKeepThePage) {
  Bench bench(100);
  bench.Run(Script{kEnter, kEnter, kUp, kDown, kPgDn, kHome, kF1, kBackspace, Key('a'), Key('5'),
                   Key('\0'), kSnap, kEsc});
  ASSERT_EQ(bench.host.snaps.size(), 1u);
  ExpectPageFrom(bench.host.snaps[0], 40, 99);
  EXPECT_EQ(bench.host.keysRead, 12);
}

// What is typed at the Toggle prompt and the areas selected afterwards.
TEST(AreasScreen, Toggling) {
  const std::string longRun(58, '9');
  const std::string padded = std::string(57, '0') + "3";
  const struct {
    const char* what;
    int records;
    std::set<int> before;
    Script keys;  // on the list, up to the Enter or Esc that ends the prompt
    std::set<int> after;
    int page;  // the first area of the page shown afterwards
  } cases[] = {
      {"three numbers", 100, {}, Script{kSpace} + Typed("3 5 12") + kEnter, {3, 5, 12}, 0},
      {"a number twice", 100, {3}, Script{kSpace} + Typed("3 3") + kEnter, {3}, 0},
      {"selected ones are cleared", 100, {3, 4}, Script{kSpace} + Typed("3 4 5") + kEnter, {5}, 0},
      {"blanks around and between",
       100,
       {},
       Script{kSpace} + Typed("  7   8 ") + kEnter,
       {7, 8},
       0},
      {"leading zeros", 100, {}, Script{kSpace} + Typed("007") + kEnter, {7}, 0},
      {"area 0", 100, {}, Script{kSpace} + Typed("0") + kEnter, {0}, 0},
      {"the last area", 100, {}, Script{kSpace} + Typed("99") + kEnter, {99}, 0},
      {"just past the last", 100, {1}, Script{kSpace} + Typed("100") + kEnter, {1}, 0},
      {"far past the last", 100, {}, Script{kSpace} + Typed("5000 2") + kEnter, {2}, 0},
      {"58 digits", 100, {}, Script{kSpace} + Typed(longRun) + kEnter, {}, 0},
      {"58 digits, most of them zeros", 100, {}, Script{kSpace} + Typed(padded) + kEnter, {3}, 0},
      {"letters are not taken", 100, {}, Script{kSpace} + Typed("1a2") + kEnter, {12}, 0},
      {"nothing typed", 100, {2}, {kSpace, kEnter}, {2}, 0},
      {"blanks only", 100, {2}, Script{kSpace} + Typed("   ") + kEnter, {2}, 0},
      {"Esc", 100, {2}, {kSpace, kEsc}, {2}, 0},
      {"Esc after typing, twice", 100, {2}, Script{kSpace} + Typed("2 4") + kEsc + kEsc, {2}, 0},
      {"Tab opens the prompt", 100, {}, Script{kTab} + Typed("4") + kEnter, {4}, 0},
      {"areas of other pages",
       100,
       {},
       Script{kEnter, kSpace} + Typed("5 30 95") + kEnter,
       {5, 30, 95},
       20},
      {"on the last page",
       50,
       {},
       Script{kEnter, kEnter, kSpace} + Typed("49 50") + kEnter,
       {49},
       30},
      {"two prompts",
       100,
       {},
       Script{kSpace} + Typed("1 2") + kEnter + kTab + Typed("2") + kEnter,
       {1},
       0},
      {"no areas", 0, {}, Script{kSpace} + Typed("0 1") + kEnter, {}, 0},
      {"past the table's end",
       1030,
       {},
       Script{kSpace} + Typed("1023 1024 1029") + kEnter,
       {1023},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bench bench(c.records);
    for (int area : c.before) AreaTable[area].Selected = 1;
    bench.Run(c.keys + kSnap + kEsc);
    EXPECT_EQ(SelectedAreas(), c.after);
    ASSERT_EQ(bench.host.snaps.size(), 1u);
    const Snap& after = bench.host.snaps[0];
    ExpectPageFrom(after, c.page, std::min(c.records, kMaxAreas) - 1);
    // The prompt is gone: its rows show the backdrop's shade again.
    for (int row = 23; row <= 25; ++row) {
      EXPECT_EQ(after.Text(1, row, 80), std::string(80, '\xB0')) << "row " << row;
      EXPECT_EQ(after.Attrs(1, row, 80), std::string(80, '\x03')) << "row " << row;
    }
    EXPECT_FALSE(after.cursorShown);
  }
}

// An area whose AreaNumber has no selection byte in the configuration (1024
// or more) shows no mark and a toggle of it changes nothing, so that the
// screen never offers a choice that the save would drop.
TEST(AreasScreen, AreaNumbersPastTheSelections) {
  const struct {
    uint16_t number;
    bool selectable;
  } cases[] = {{1023, true}, {1024, false}, {5000, false}, {65535, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    Bench bench(5);
    AreaTable[2].AreaNumber = c.number;
    AreaTable[2].Selected = 1;  // as no load sets it: still not shown
    bench.Run(Script{kSnap, kSpace} + Typed("2 3") + kEnter + kSnap + kEsc);
    ASSERT_EQ(bench.host.snaps.size(), 2u);
    EXPECT_EQ(bench.host.snaps[0].Text(13, 4, 1), c.selectable ? "*" : " ");
    EXPECT_EQ(AreaTable[2].Selected, c.selectable ? 0 : 1);
    EXPECT_EQ(bench.host.snaps[1].Text(13, 4, 1), " ");
    EXPECT_EQ(AreaTable[3].Selected, 1);
    EXPECT_EQ(bench.host.snaps[1].Text(13, 5, 1), "*");
  }
}

// The prompt while digits are typed: the box, the label, the field and the
// cursor after the digits; the list stays as it was. Esc, Esc leaves it.
TEST(AreasScreen, ThePromptOpen) {
  Bench bench(30);
  platform::Window(20, 5, 40, 10);
  bench.Run(Script{kEnter, kSpace, kSnap} + Typed("12 3") + kSnap + kEsc + kEsc + kEsc);
  ASSERT_EQ(bench.host.snaps.size(), 2u);
  for (const Snap& snap : bench.host.snaps) {
    EXPECT_EQ(snap.Text(3, 23, 70), "\xDA" + std::string(68, '\xC4') + "\xBF");
    EXPECT_EQ(snap.Text(3, 25, 70), "\xC0" + std::string(68, '\xC4') + "\xD9");
    for (int row = 23; row <= 25; ++row) EXPECT_EQ(snap.Attrs(3, row, 70)[0], '\x6E');
    EXPECT_EQ(snap.Text(3, 24, 1) + snap.Text(72, 24, 1), "\xB3\xB3");
    EXPECT_EQ(snap.Text(4, 24, 9), " Toggle: ");
    EXPECT_EQ(snap.Attrs(5, 24, 8), std::string(8, '\x60'));
    EXPECT_EQ(snap.Attrs(13, 24, 58), std::string(58, '\x0E'));
    EXPECT_EQ(snap.Attrs(71, 24, 1), "\x6E");
    EXPECT_EQ(snap.Char(1, 24), 0);  // left of the box nothing is drawn
    EXPECT_TRUE(snap.cursorShown);
    EXPECT_EQ(snap.console.left, 1);
    EXPECT_EQ(snap.console.right, 80);
    EXPECT_EQ(snap.console.y, 24);
    ExpectPageFrom(snap, 10, 29);
  }
  EXPECT_EQ(bench.host.snaps[0].Text(13, 24, 58), std::string(58, ' '));
  EXPECT_EQ(bench.host.snaps[0].console.x, 13);
  EXPECT_EQ(bench.host.snaps[1].Text(13, 24, 58), "12 3" + std::string(54, ' '));
  EXPECT_EQ(bench.host.snaps[1].console.x, 17);
  EXPECT_TRUE(SelectedAreas().empty());
}

// Leaving: the title bar's columns 1 to 62 written again, the backdrop with
// the empty menu band, the console window the whole screen.
TEST(AreasScreen, Leaving) {
  Bench bench(5);
  platform::Window(20, 5, 40, 10);
  bench.Run({kEsc});
  Snap after = Snap::Now();
  std::string title = " Pelorin v1.00b \xE1 (beta)";
  EXPECT_EQ(after.Text(1, 1, 62), title + std::string(62 - title.size(), ' '));
  EXPECT_EQ(after.Attrs(1, 1, 62), std::string(62, '\x3F'));
  EXPECT_EQ(after.Char(63, 1), 0);
  EXPECT_EQ(after.Text(1, 2, 80), std::string(80, '\xB0'));
  EXPECT_EQ(after.Text(3, 3, 76), std::string(76, '\xCD'));
  EXPECT_EQ(after.Text(1, 22, 80), std::string(80, '\xB0'));
  EXPECT_EQ(after.console.left, 1);
  EXPECT_EQ(after.console.top, 1);
  EXPECT_EQ(after.console.right, 80);
  EXPECT_EQ(after.console.bottom, 25);
  EXPECT_FALSE(after.cursorShown);
}

// The selections made on the screen are the ones saved.
TEST(AreasScreen, SavedThroughTheProgram) {
  setuptest::Setup setup(5);  // areas 0, 2 and 4 selected, AreaNumbers 10 to 14
  setup.Build();
  Script keys = Script{Key('a'), kSpace} + Typed("1 2") + kEnter + kEsc + kEsc + Key('y');
  EXPECT_EQ(setup.Run(keys).status, 0);
  ConfigRecord want = setup.config;
  want.AreaFlags[11] = 1;
  want.AreaFlags[12] = 0;
  EXPECT_EQ(setup.Read("PELORIN.CFG"), fixture::ConfigBytes(want));
}

// The pages of the screen against the reviewed dumps.
TEST(AreasScreen, Pages) {
  setuptest::Setup full(25);  // the even areas selected
  full.Build();
  Script keys = Script{Key('a'), kSnap, kEnter, kSnap, kSpace} + Typed("3 12") + kSnap + kEnter +
                kEsc + kSnap + kEsc + Key('n');
  setuptest::Setup::Ended ended = full.Run(keys);
  EXPECT_EQ(ended.status, 0);
  ASSERT_EQ(ended.pages.size(), 4u);
  ExpectPage(ended.pages[0], "areas_first");
  ExpectPage(ended.pages[1], "areas_last");
  ExpectPage(ended.pages[2], "areas_prompt");
  ExpectPage(ended.pages[3], "areas_menu_after");

  setuptest::Setup few(7);
  few.Build();
  ended = few.Run({Key('a'), kSnap, kEsc, kEsc, Key('n')});
  EXPECT_EQ(ended.status, 0);
  ASSERT_EQ(ended.pages.size(), 1u);
  ExpectPage(ended.pages[0], "areas_few");
}

// Random keys, any character and any extended key, never break the screen:
// the frame stays whole, nothing is drawn beside it, entries past the last
// area are never touched and every Selected stays 0 or 1.
TEST(AreasScreen, RandomKeys) {
  for (int records : {0, 1, 45, 1030}) {
    for (unsigned seed = 1; seed <= 10; ++seed) {
      SCOPED_TRACE(testing::Message() << records << " areas, seed " << seed);
      Bench bench(records);
      for (int i = 0; i < kMaxAreas; i += 3) AreaTable[i].Selected = 1;
      std::vector<AreaEntry> before(std::begin(AreaTable), std::end(AreaTable));
      std::mt19937 random(seed);
      std::uniform_int_distribution<int> byte(0, 255), kind(0, 9), digit('0', '9');
      Script script;
      for (int i = 0; i < 600; ++i) {
        switch (kind(random)) {
          case 0:
          case 1:
          case 2:
            script += Key(static_cast<char>(digit(random)));
            break;
          case 3:
            script += kSpace;
            break;
          case 4:
            script += kEnter;
            break;
          case 5:
            script += Key(static_cast<char>(byte(random)));
            break;
          case 6:
            script += Ext(static_cast<uint8_t>(byte(random)));
            break;
          default:
            script += static_cast<uint16_t>(byte(random) << 8 | byte(random));
            break;
        }
        if (i % 15 == 0) script += kSnap;
      }
      script += {kEsc, kEsc, kEsc};  // leave an edited field, the field and the list
      bench.host.keys.assign(script.keys.begin(), script.keys.end());
      int opened = 0;
      while (!bench.host.keys.empty() && opened < 1000) {
        AreasScreen();
        ++opened;
        // A bare page again, so that the backdrop painted on leaving does
        // not hide a cell drawn beside the frame.
        std::memset(platform::VideoMemory, 0, sizeof platform::VideoMemory);
      }
      EXPECT_TRUE(bench.host.keys.empty());
      int lastShown = std::min(records, kMaxAreas) - 1;
      for (int i = 0; i < kMaxAreas; ++i) {
        const AreaEntry& now = AreaTable[i];
        ASSERT_LE(now.Selected, 1) << "entry " << i;
        ASSERT_EQ(now.Name, before[i].Name) << "entry " << i;
        ASSERT_EQ(now.AreaIndex, before[i].AreaIndex) << "entry " << i;
        if (i > lastShown) {
          ASSERT_EQ(now.Selected, before[i].Selected) << "entry " << i;
        }
      }
      for (const Snap& snap : bench.host.snaps) {
        ASSERT_EQ(snap.Text(10, 1, 53), "\xD5" + std::string(51, '\xCD') + "\xB8");
        ASSERT_EQ(snap.Text(10, 22, 53), "\xD4" + std::string(51, '\xCD') + "\xBE");
        for (int row = 2; row <= 21; ++row) {
          ASSERT_EQ(snap.Text(10, row, 1) + snap.Text(62, row, 1), "\xB3\xB3") << "row " << row;
          ASSERT_EQ(snap.Text(1, row, 9), std::string(9, '\0')) << "row " << row;
          ASSERT_EQ(snap.Text(63, row, 18), std::string(18, '\0')) << "row " << row;
        }
      }
    }
  }
}

}  // namespace
