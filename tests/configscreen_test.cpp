// The Config settings screen: run on its own on a bare page with scripted
// keys, and through the whole program for the reviewed page dumps.
#include "setup/configscreen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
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

// The setting whose label is light grey on black: 1..11, 0 for none, -1
// for more than one.
int Highlighted(const Snap& snap) {
  int found = 0;
  for (int item = 1; item <= 11; ++item)
    if (snap.Attr(16, 9 + item) == 0x07) found = found ? -1 : item;
  return found;
}
// The value shown on a setting's row, columns 32 to 72.
std::string Value(const Snap& snap, int row) { return snap.Text(32, row, 41); }

// A bare page with the cursor hidden, as the menu leaves it, and the
// default settings; the settings of the test before are put back after.
struct Bench {
  Bench() {
    platform::SetHost(&host);
    ResetPage();
    ShowCursor(false);
    SetConfigDefaults();
  }
  ~Bench() {
    platform::SetHost(nullptr);
    Config = saved;
  }
  // Runs the screen; the script's last key must be the one that leaves it.
  void Run(const Script& script) { RunScreen(host, script, ConfigScreen); }

  ConfigRecord saved = Config;
  ScriptHost host;
};

// The keys that move from the first setting to an item.
Script To(int item) {
  Script s;
  for (int i = 1; i < item; ++i) s += kDown;
  return s;
}

// The keys that type a text, as a script.
Script Typed(std::string_view text) { return Script{} + Type(text); }

std::string Padded(const std::string& text, std::size_t width) {
  return text + std::string(width - text.size(), ' ');
}

TEST(ConfigScreen, DaysRecentValue) {
  const struct {
    const char* text;
    uint16_t value;
  } cases[] = {
      {"45", 45},
      {"007", 7},
      {"+7", 7},
      {"0", 0},
      {"65535", 65535},
      {"+65535", 65535},
      {"-1", 65535},
      {"-0", 0},
      {"-32768", 32768},
      {"$1F", 31},
      {"$ff", 255},
      {"$FfFf", 65535},
      {"$0", 0},
      {"$0001F", 31},
      {"00000000045", 45},
      // not wholly a number within -32768..65535 or $0..$FFFF
      {"", 0},
      {"abc", 0},
      {"4x", 0},
      {"1 2", 0},
      {" 45", 0},
      {"45 ", 0},
      {"$", 0},
      {"+", 0},
      {"-", 0},
      {"+-1", 0},
      {"65536", 0},
      {"70000", 0},
      {"-32769", 0},
      {"-40000", 0},
      {"$10000", 0},
      {"$1G", 0},
      {"-$1", 0},
      {"$-1", 0},
      {"0x1F", 0},
      {"1e3", 0},
      {"99999999999999999999", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(DaysRecentValue(c.text), c.value) << '"' << c.text << '"';
}

// Each text setting through the screen: what is typed, the value stored and
// shown on the row (black on green from column 32 to 72).
TEST(ConfigScreen, TextSettings) {
  const std::string forty = "abcdefghijklmnopqrstuvwxyz0123456789wxyz";
  const struct {
    const char* what;
    int item;
    PString<40> ConfigRecord::*field;
    std::string before;
    Script keys;  // in the field, up to the key that leaves it
    std::string stored;
  } cases[] = {
      {"capitals at the start and after the dot", 7, &ConfigRecord::MasterHeader, "x",
       Typed("master.hdr") + kEnter, "Master.Hdr"},
      {"a closing full stop goes", 6, &ConfigRecord::MasterFile, "x", Typed("files.") + kEnter,
       "Files"},
      {"only the last of the full stops goes", 6, &ConfigRecord::MasterFile, "x",
       Typed("files..") + kEnter, "Files."},
      {"a path", 9, &ConfigRecord::RecentFile, "x", Typed("c:\\bbs\\files.lst") + kEnter,
       "C:\\bbs\\files.Lst"},
      {"only the first dot", 5, &ConfigRecord::MasterArc, "x", Typed("a.b.c") + kEnter, "A.B.c"},
      {"dots only", 8, &ConfigRecord::RecentArc, "x", Typed("...") + kEnter, ".."},
      {"no letter to capitalise", 10, &ConfigRecord::RecentHeader, "x", Typed("1new.9dr") + kEnter,
       "1new.9dr"},
      {"a name takes no space", 6, &ConfigRecord::MasterFile, "x", Typed("my list.txt") + kEnter,
       "Mylist.Txt"},
      {"the archive command keeps its inner spaces and its case", 4, &ConfigRecord::ArchiveCmd, "",
       Typed("  zip -jq %1 %2  ") + kEnter, "zip -jq %1 %2"},
      {"the archive command keeps the small letter after its dot", 4, &ConfigRecord::ArchiveCmd,
       "x", Typed("/usr/local/bin/pack.sh %1 %2.") + kEnter, "/usr/local/bin/pack.sh %1 %2"},
      {"Esc keeps the archive command as it was, trimmed",
       4,
       &ConfigRecord::ArchiveCmd,
       " zip -q %1 %2 ",
       {kEsc},
       "zip -q %1 %2"},
      {"a command stored with a capital stays so", 4, &ConfigRecord::ArchiveCmd, "Zip -q %1 %2",
       Typed("x") + kEsc + kEsc, "Zip -q %1 %2"},
      {"blanks only give an empty command", 4, &ConfigRecord::ArchiveCmd, "old",
       Typed("   ") + kEnter, ""},
      {"Enter keeps the value", 5, &ConfigRecord::MasterArc, "Keep.Zip", {kEnter}, "Keep.Zip"},
      {"Esc keeps the old value, trimmed and capitalised",
       10,
       &ConfigRecord::RecentHeader,
       "  new.hdr.  ",
       {kEsc},
       "New.Hdr"},
      {"Esc after typing restores, a second Esc leaves", 9, &ConfigRecord::RecentFile, "old.lst",
       Typed("other") + kEsc + kEsc, "Old.Lst"},
      {"forty characters at most", 6, &ConfigRecord::MasterFile, "x",
       Typed(forty + "more") + kEnter, "A" + forty.substr(1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bench bench;
    (Config.*c.field).assign(c.before);
    bench.Run(To(c.item) + kEnter + c.keys + kSnap + kEsc);
    EXPECT_EQ((Config.*c.field).str(), c.stored);
    ASSERT_EQ(bench.host.snaps.size(), 1u);
    const Snap& after = bench.host.snaps[0];
    EXPECT_EQ(Value(after, 9 + c.item), Padded(c.stored, 41));
    EXPECT_TRUE(after.AllAttr(32, 9 + c.item, 41, 0x20));
    EXPECT_EQ(Highlighted(after), c.item);
    EXPECT_FALSE(after.cursorShown);
  }
}

TEST(ConfigScreen, MovingKeys) {
  const struct {
    const char* what;
    Script keys;
    int item;
  } cases[] = {
      {"opens on Days recent", {}, 1},
      {"Up on the first wraps to the last", {kUp}, 11},
      {"Down", {kDown, kDown}, 3},
      {"Down on the last wraps to the first", {kEnd, kDown}, 1},
      {"Up", {kEnd, kUp}, 10},
      {"PgDn", {kPgDn}, 11},
      {"End", {kEnd}, 11},
      {"PgUp", {kDown, kDown, kPgUp}, 1},
      {"Home", {kDown, kDown, kHome}, 1},
      {"other keys change nothing", {kDown, kLeft, kRight, Key('x'), kSpace, kTab, kF1, kIns}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bench bench;
    ConfigRecord before = Config;
    bench.Run(c.keys + kSnap + kEsc);
    ASSERT_EQ(bench.host.snaps.size(), 1u);
    EXPECT_EQ(Highlighted(bench.host.snaps[0]), c.item);
    EXPECT_EQ(std::memcmp(&Config, &before, sizeof Config), 0) << "a setting changed";
  }
}

TEST(ConfigScreen, OpensOnTheFirstSettingEachTime) {
  Bench bench;
  bench.Run({kEnd, kEsc});
  bench.Run({kSnap, kEsc});
  ASSERT_EQ(bench.host.snaps.size(), 1u);
  EXPECT_EQ(Highlighted(bench.host.snaps[0]), 1);
}

// Enter switches Show offline and Show unval between 1 and 0, whatever
// non-zero value the file held; the cursor stays hidden.
TEST(ConfigScreen, Switches) {
  Bench bench;
  Config.ShowOffline = 5;
  Config.ShowUnval = 0;
  bench.Run(
      {kDown, kSnap, kEnter, kSnap, kEnter, kSnap, kEnter, kSnap, kDown, kEnter, kSnap, kEsc});
  const struct {
    const char* offline;
    const char* unval;
  } shown[] = {{"Yes", "No "}, {"No ", "No "}, {"Yes", "No "}, {"No ", "No "}, {"No ", "Yes"}};
  ASSERT_EQ(bench.host.snaps.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const Snap& snap = bench.host.snaps[i];
    EXPECT_EQ(snap.Text(32, 11, 3), shown[i].offline);
    EXPECT_EQ(snap.Text(32, 12, 3), shown[i].unval);
    EXPECT_TRUE(snap.AllAttr(32, 11, 3, 0x20) && snap.AllAttr(32, 12, 3, 0x20));
    EXPECT_FALSE(snap.cursorShown);
  }
  EXPECT_EQ(Config.ShowOffline, 0);
  EXPECT_EQ(Config.ShowUnval, 1);
}

TEST(ConfigScreen, BorderSamples) {
  const struct {
    uint8_t style;
    uint8_t line;
  } cases[] = {{0, 0x20}, {1, 0x20}, {2, 0xC4}, {3, 0xCD}, {4, 0xDA},
               {5, 0xD5}, {6, 0xD6}, {7, 0xC9}, {8, 0x20}, {255, 0x20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    Bench bench;
    for (bool active : {true, false}) {
      ShowBorderSample(active, c.style);
      Snap now = Snap::Now();
      EXPECT_EQ(now.Text(32, 20, 3), std::string({' ', static_cast<char>(c.line), ' '}));
      EXPECT_TRUE(now.AllAttr(32, 20, 3, active ? 0x07 : 0x20));
      EXPECT_EQ(now.Char(35, 20), 0);  // nothing past the sample
    }
  }
}

// The picker on Box border: its keys, the style it leaves, and the screen
// that goes on after it (a further Esc leaves the screen).
TEST(ConfigScreen, BorderPicker) {
  const struct {
    const char* what;
    uint8_t before;
    Script keys;  // in the picker, up to the key that ends it
    uint8_t after;
  } cases[] = {
      {"Right", 3, {kRight, kEnter}, 4},
      {"Right from 7 wraps to 1", 7, {kRight, kEnter}, 1},
      {"Left from 1 wraps to 7", 1, {kLeft, kEnter}, 7},
      {"Right, Right, Left", 3, {kRight, kRight, kLeft, kEnter}, 4},
      {"Esc ends the picker too", 5, {kLeft, kEsc}, 4},
      {"other keys change nothing", 4, {kUp, kDown, kHome, Key('x'), kSpace, kEnter}, 4},
      {"0 from the file: the first key makes it 7", 0, {kEnter}, 7},
      {"9 from the file: the first key makes it 1", 9, {kEnter}, 1},
      {"0 from the file and Esc", 0, {kEsc}, 7},
      {"255 from the file, Right: 0 in 8 bits, so 7", 255, {kRight, kEnter}, 7},
      {"255 from the file, Left: 254, so 1", 255, {kLeft, kEnter}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bench bench;
    Config.BoxBorder = c.before;
    bench.Run(Script{kEnd, kEnter} + c.keys + kSnap + kEsc);
    EXPECT_EQ(Config.BoxBorder, c.after);
    ASSERT_EQ(bench.host.snaps.size(), 1u);
    const Snap& after = bench.host.snaps[0];
    EXPECT_EQ(Highlighted(after), 11);
    const char line[8] = {' ', ' ', '\xC4', '\xCD', '\xDA', '\xD5', '\xD6', '\xC9'};
    EXPECT_EQ(after.Text(32, 20, 10), std::string({' ', line[c.after], ' '}) + std::string(7, ' '));
    EXPECT_TRUE(after.AllAttr(32, 20, 3, 0x20));
    EXPECT_TRUE(after.AllAttr(37, 20, 3, 0x20));  // the hint and the number cleared
    EXPECT_EQ(after.Attr(41, 20), 0x20);
  }
}

TEST(ConfigScreen, BorderPickerWhileActive) {
  Bench bench;
  Config.BoxBorder = 2;
  bench.Run({kEnd, kSnap, kEnter, kSnap, kRight, kSnap, kEsc, kEsc});
  ASSERT_EQ(bench.host.snaps.size(), 3u);
  // Before Enter: the sample of style 2 in the value colours, no arrows.
  EXPECT_EQ(bench.host.snaps[0].Text(32, 20, 8), " \xC4      ");
  EXPECT_TRUE(bench.host.snaps[0].AllAttr(32, 20, 3, 0x20));
  EXPECT_TRUE(bench.host.snaps[0].AllAttr(35, 20, 5, 0x2F));  // the box's own blanks
  const std::string samples[2] = {" \xC4 ", " \xCD "};
  for (int i = 1; i <= 2; ++i) {
    const Snap& snap = bench.host.snaps[i];
    EXPECT_EQ(snap.Text(32, 20, 3), samples[i - 1]);
    EXPECT_TRUE(snap.AllAttr(32, 20, 3, 0x07));
    // The arrows, then the style's number at column 41.
    EXPECT_EQ(snap.Text(35, 20, 7), "  \x1B \x1A " + std::to_string(1 + i));
    EXPECT_TRUE(snap.AllAttr(37, 20, 3, 0x20));
    EXPECT_EQ(snap.Attr(41, 20), 0x20);
    EXPECT_EQ(Highlighted(snap), 11);
    EXPECT_FALSE(snap.cursorShown);
  }
}

// A style outside 1..7 from the file is shown as a space and kept while the
// picker does not run.
TEST(ConfigScreen, StyleOutsideTheRangeStaysUntilPicked) {
  for (uint8_t style : {0, 9}) {
    SCOPED_TRACE(static_cast<int>(style));
    Bench bench;
    Config.BoxBorder = style;
    bench.Run({kSnap, kEnd, kSnap, kUp, kEnter, kEnter, kEsc});
    EXPECT_EQ(Config.BoxBorder, style);
    ASSERT_EQ(bench.host.snaps.size(), 2u);
    for (const Snap& snap : bench.host.snaps) EXPECT_EQ(snap.Text(32, 20, 8), "        ");
  }
}

// Days recent: the field is five wide, so that every value opens whole; what
// is typed is trimmed, read as a number and shown as the number stored.
TEST(ConfigScreen, DaysRecent) {
  const struct {
    const char* what;
    Script keys;  // in the field, up to the key that leaves it
    uint16_t stored;
    const char* shown;
  } cases[] = {
      {"Enter keeps it", {kEnter}, 12345, "12345"},
      {"a shorter value leaves no old digits", Typed("7") + kEnter, 7, "7"},
      {"blanks around", Typed(" 45 ") + kEnter, 45, "45"},
      {"hexadecimal", Typed("$1F") + kEnter, 31, "31"},
      {"negative", Typed("-1") + kEnter, 65535, "65535"},
      {"the largest", Typed("65535") + kEnter, 65535, "65535"},
      {"too large", Typed("70000") + kEnter, 0, "0"},
      {"not a number", Typed("abc") + kEnter, 0, "0"},
      {"emptied", {kDel, kDel, kHome, kDel, kDel, kDel, kDel, kDel, kEnter}, 0, "0"},
      {"Esc keeps it", {kEsc}, 12345, "12345"},
      {"Esc after typing restores, a second Esc leaves", Typed("99") + kEsc + kEsc, 12345, "12345"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bench bench;
    Config.DaysRecent.set(12345);
    platform::Window(10, 10, 20, 20);
    bench.Run(Script{kSnap, kEnter, kSnap} + c.keys + kSnap + kEsc);
    EXPECT_EQ(Config.DaysRecent.get(), c.stored);
    ASSERT_EQ(bench.host.snaps.size(), 3u);
    const Snap &opened = bench.host.snaps[0], &field = bench.host.snaps[1],
               &after = bench.host.snaps[2];
    EXPECT_EQ(opened.Text(32, 10, 6), "12345 ");
    EXPECT_TRUE(opened.AllAttr(32, 10, 5, 0x20));
    // In the field: the whole value in light grey on black, the cursor shown
    // after it, the console window the whole screen.
    EXPECT_EQ(field.Text(32, 10, 6), "12345 ");
    EXPECT_TRUE(field.AllAttr(32, 10, 5, 0x07));
    EXPECT_EQ(field.Attr(37, 10), 0x2F);
    EXPECT_TRUE(field.cursorShown);
    EXPECT_EQ(field.console.left, 1);
    EXPECT_EQ(field.console.top, 1);
    EXPECT_EQ(field.console.right, 80);
    EXPECT_EQ(field.console.bottom, 25);
    EXPECT_EQ(field.console.x, 37);
    EXPECT_EQ(field.console.y, 10);
    EXPECT_EQ(after.Text(32, 10, 6), Padded(c.shown, 6));
    EXPECT_TRUE(after.AllAttr(32, 10, 5, 0x20));
    EXPECT_FALSE(after.cursorShown);
  }
}

// The edited value is the one the next edit starts from.
TEST(ConfigScreen, DaysRecentEditedTwice) {
  Bench bench;
  bench.Run(Script{kEnter} + Typed("$10") + kEnter + kEnter + kSnap + kEnter + kEsc);
  ASSERT_EQ(bench.host.snaps.size(), 1u);
  EXPECT_EQ(bench.host.snaps[0].Text(32, 10, 6), "16    ");
  EXPECT_EQ(Config.DaysRecent.get(), 16);
}

TEST(ConfigScreen, EditNameShowsTheCursorInTheField) {
  Bench bench;
  bench.host.keys.assign({kSnap, Key('a'), kSnap, kEnter});
  EXPECT_EQ(EditName(15, kFileName, "old.lst"), "A");
  ASSERT_EQ(bench.host.snaps.size(), 2u);
  EXPECT_EQ(bench.host.snaps[0].Text(32, 15, 8), "old.lst ");
  EXPECT_TRUE(bench.host.snaps[0].AllAttr(32, 15, 40, 0x07));
  EXPECT_TRUE(bench.host.snaps[0].cursorShown);
  EXPECT_EQ(bench.host.snaps[1].console.x, 33);
  EXPECT_FALSE(Snap::Now().cursorShown);
  EXPECT_EQ(Value(Snap::Now(), 15), Padded("A", 41));
  EXPECT_EQ(Snap::Now().Char(73, 15), 0);  // the place ends at column 72
}

// Only the command text takes spaces, and it keeps the case as typed.
TEST(ConfigScreen, EditNameKinds) {
  const struct {
    NameKind kind;
    const char* stored;
  } cases[] = {{NameKind{0}, "Ab.C"},
               {kFileName, "Ab.C"},
               {NameKind{2}, "Ab.C"},
               {kCommandText, "a b.c"},
               {NameKind{255}, "Ab.C"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    Bench bench;
    Script keys = Typed("a b.c") + kEnter;
    bench.host.keys.assign(keys.keys.begin(), keys.keys.end());
    EXPECT_EQ(EditName(13, c.kind, ""), c.stored);
  }
}

// Random keys never break the screen: the box stays whole at every step,
// nothing is drawn above the backdrop, names stay within 40 characters and
// the border style is 1..7 once the picker ran.
TEST(ConfigScreen, RandomKeys) {
  std::vector<uint16_t> pool = {kUp,      kDown,      kPgUp,    kPgDn,   kHome,  kEnd,
                                kEnter,   kEnter,     kEnter,   kLeft,   kRight, kIns,
                                kDel,     kBackspace, kEsc,     kTab,    kSpace, kF1,
                                Key('.'), Key('$'),   Key('-'), Key('+')};
  for (char c : std::string("abzAZ0159\\:%")) pool.push_back(Key(c));
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    Bench bench;
    Config.BoxBorder = 200;
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    Script script;
    for (int i = 0; i < 400; ++i) {
      script += pool[pick(random)];
      if (i % 10 == 0) script += kSnap;
    }
    script += {kEsc, kEsc, kEsc};  // leave any field, the picker and the screen
    bench.host.keys.assign(script.keys.begin(), script.keys.end());
    int opened = 0;
    while (!bench.host.keys.empty() && opened < 1000) {
      ConfigScreen();
      ++opened;
      Snap now = Snap::Now();
      for (int row = 1; row <= 6; ++row) ASSERT_EQ(now.Text(1, row, 80), std::string(80, '\0'));
    }
    for (const Snap& snap : bench.host.snaps) {
      EXPECT_EQ(snap.Text(14, 8, 60), "\xD5" + std::string(58, '\xCD') + "\xB8");
      EXPECT_EQ(snap.Text(14, 22, 60), "\xD4" + std::string(58, '\xCD') + "\xBE");
      for (int row = 9; row <= 21; ++row) {
        ASSERT_EQ(snap.Text(14, row, 1) + snap.Text(73, row, 1), "\xB3\xB3") << "row " << row;
        ASSERT_EQ(snap.Text(15, row, 1), " ");
      }
      EXPECT_TRUE(snap.AllAttr(14, 8, 60, 0x2F) && snap.AllAttr(14, 22, 60, 0x2F));
    }
    for (const PString<40>* name :
         {&Config.ArchiveCmd, &Config.MasterArc, &Config.MasterFile, &Config.MasterHeader,
          &Config.RecentArc, &Config.RecentFile, &Config.RecentHeader})
      EXPECT_LE(name->len, 40);
    EXPECT_TRUE(Config.BoxBorder == 200 || (Config.BoxBorder >= 1 && Config.BoxBorder <= 7))
        << static_cast<int>(Config.BoxBorder);
    EXPECT_LE(Config.ShowOffline, 1);
    EXPECT_LE(Config.ShowUnval, 1);
  }
}

// The settings made on the screen are the ones saved.
TEST(ConfigScreen, SavedThroughTheProgram) {
  setuptest::Setup setup;
  setup.Build();
  Script keys = Script{Key('c'), kEnter} + Typed("45") + kEnter + kDown + kEnter + kDown + kDown +
                kDown + kDown + kEnter + Typed("new.lst") + kEnter + kEnd + kEnter + kRight +
                kEnter + kEsc + kEsc + Key('y');
  EXPECT_EQ(setup.Run(keys).status, 0);
  ConfigRecord want = setup.config;
  want.DaysRecent.set(45);
  want.ShowOffline = 1;
  want.MasterFile.assign("New.Lst");
  want.BoxBorder = 1;
  EXPECT_EQ(setup.Read("PELORIN.CFG"), fixture::ConfigBytes(want));
}

// The pages of the screen against the reviewed dumps.
TEST(ConfigScreen, Pages) {
  setuptest::Setup defaults;
  defaults.Build();
  setuptest::Setup::Ended ended = defaults.Run({Key('c'), kSnap, kEsc, kSnap, kEsc, Key('n')});
  EXPECT_EQ(ended.status, 0);
  ASSERT_EQ(ended.pages.size(), 2u);
  ExpectPage(ended.pages[0], "config_open");
  ExpectPage(ended.pages[1], "config_menu_after");

  setuptest::Setup values;
  values.config.DaysRecent.set(12345);
  values.config.ShowOffline = 0;
  values.config.ShowUnval = 1;
  values.config.ArchiveCmd.assign("pack -a %1 %2");
  values.config.MasterArc.assign("C:\\A\\Forty.Characters.Exactly.In.This.Nm");
  values.config.MasterHeader.assign("Master.Hdr");
  values.config.BoxBorder = 3;
  values.Build();
  Script keys = Script{Key('c'), kSnap, kEnd, kEnter, kRight, kSnap, kEsc, kHome, kDown} + kDown +
                kDown + kDown + kDown + kEnter + Typed("new") + kSnap + kEnter + kEsc + kEsc +
                Key('n');
  ended = values.Run(keys);
  EXPECT_EQ(ended.status, 0);
  ASSERT_EQ(ended.pages.size(), 3u);
  ExpectPage(ended.pages[0], "config_open_values");
  ExpectPage(ended.pages[1], "config_picker");
  ExpectPage(ended.pages[2], "config_editing");
}

}  // namespace
