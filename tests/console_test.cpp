/*
 * Checks the text console in memory: cells are written through the platform calls, then read back
 * as characters and as attributes in hex. Both fixture names are aliases of one class, so the
 * window and key tests start from the same setup. The window, cursor, colour and pending key half
 * live in shared state, which makes the order of calls inside a test matter. Positions count from
 * 1, and cursor positions are relative to the current window. Key tests feed a script of key words
 * to a host without a screen, and the last test checks how a run ends once its script is used up.
 */
#include "frame_fixture.h"
#include "platform/dos/errors.h"

namespace {

using platform::Console;
using ConsoleWindow = PageTest;
using ConsoleKeys = PageTest;

TEST_F(ConsoleWindow, ClearFillsOnlyTheWindow) {
  Fill('.', 0x07);
  platform::Window(3, 2, 6, 4);
  platform::TextAttr(0x1E);
  // Moves the cursor off the corner, so that the 1,1 expected below can only come from the clear.
  platform::GotoXY(2, 2);
  platform::ClrScr();
  EXPECT_EQ(platform::WhereX(), 1);
  EXPECT_EQ(platform::WhereY(), 1);
  for (int row = 2; row <= 4; ++row) EXPECT_EQ(Text(1, row, 7), "..    .") << row;
  // Two hex digits a cell, from one column left of the window to one right of it: the outer 07s
  // are the fill's, the four 1Es the clear's.
  EXPECT_EQ(Attrs(2, 3, 6), "071E1E1E1E07");
  EXPECT_EQ(Text(1, 1, 7), ".......");
  EXPECT_EQ(Text(1, 5, 7), ".......");
}

TEST_F(ConsoleWindow, GotoOutsideTheWindowIsIgnored) {
  platform::Window(10, 5, 19, 8);  // 10 x 4
  // The moves build on each other. A bad one is dropped whole, not clamped: {1, 5} has a valid
  // column, yet x stays 10.
  struct {
    int x, y, whereX, whereY;
  } moves[] = {{3, 2, 3, 2},  {10, 4, 10, 4}, {11, 1, 10, 4}, {1, 5, 10, 4},
               {0, 1, 10, 4}, {1, 0, 10, 4},  {1, 1, 1, 1}};
  for (auto& m : moves) {
    platform::GotoXY(m.x, m.y);
    EXPECT_EQ(platform::WhereX(), m.whereX) << m.x << "," << m.y;
    EXPECT_EQ(platform::WhereY(), m.whereY) << m.x << "," << m.y;
  }
  platform::GotoXY(3, 2);
  platform::ConsoleWrite("ab");
  // Column 10 + 3 - 1 = 12, row 5 + 2 - 1 = 6.
  EXPECT_EQ(Text(12, 6, 2), "ab");  // window-relative
}

TEST_F(ConsoleWindow, WritesWrapAndScrollInsideTheWindow) {
  Fill('.', 0x07);
  platform::Window(3, 2, 6, 4);  // 4 x 3
  platform::TextAttr(0x1E);
  platform::ClrScr();
  platform::ConsoleWriteLn("one");
  EXPECT_EQ(Text(3, 2, 4), "one ");
  platform::ConsoleWrite("twothree");  // wraps after "two" + 't'
  EXPECT_EQ(platform::WhereY(), 3);    // the wrap after the last column scrolled once
  EXPECT_EQ(Text(1, 2, 8), "..twot..");
  EXPECT_EQ(Text(1, 3, 8), "..hree..");
  EXPECT_EQ(Text(1, 4, 8), "..    ..");
  EXPECT_EQ(Attrs(2, 4, 6), "071E1E1E1E07");
  // Goes on the blank bottom row; its line end scrolls again, so "twot" leaves and "hree" moves to
  // the top.
  platform::ConsoleWriteLn("x");
  EXPECT_EQ(platform::WhereX(), 1);
  EXPECT_EQ(platform::WhereY(), 3);
  EXPECT_EQ(Text(3, 2, 4), "hree");
  EXPECT_EQ(Text(3, 3, 4), "x   ");
  EXPECT_EQ(platform::DumpRow(1), std::string(80, '.'));
  EXPECT_EQ(platform::DumpRow(5), std::string(80, '.'));
}

TEST_F(ConsoleWindow, WholeRowsScrollInsideTheWindow) {
  Fill('.', 0x07);
  platform::Window(1, 20, 80, 22);  // 80 x 3
  platform::TextAttr(0x1E);
  platform::ClrScr();
  // The third line end already scrolls "one" out, leaving "two", "three" and a blank row; the 80
  // fours then push out "two".
  for (const char* line : {"one", "two", "three"}) platform::ConsoleWriteLn(line);
  platform::ConsoleWrite(std::string(80, '4') + "five");  // wraps, scrolling once more
  EXPECT_EQ(Text(1, 20, 6), "three ");
  EXPECT_EQ(Text(79, 21, 2), "44");
  EXPECT_EQ(Text(1, 22, 6), "five  ");
  EXPECT_EQ(Attrs(79, 22, 2), "1E1E");
  EXPECT_EQ(platform::DumpRow(19), std::string(80, '.'));
  EXPECT_EQ(platform::DumpRow(23), std::string(80, '.'));
}

TEST_F(ConsoleWindow, ResetGivesTheWholeScreen) {
  platform::Window(3, 2, 6, 4);
  platform::TextAttr(0x4F);
  Console.pendingScan = 0x48;
  platform::ConsoleReset();
  EXPECT_EQ(Console.left, 1);
  EXPECT_EQ(Console.top, 1);
  EXPECT_EQ(Console.right, 80);
  EXPECT_EQ(Console.bottom, 25);
  EXPECT_EQ(Console.attr, 0x07);
  EXPECT_EQ(Console.pendingScan, -1);
  // A move outside the window is ignored, so reaching column 80 shows that the old four-column
  // limit is gone.
  platform::GotoXY(80, 25);
  EXPECT_EQ(platform::WhereX(), 80);
}

TEST_F(ConsoleKeys, ReadKeyGivesExtendedKeysInTwoHalves) {
  Keys({platform::CharKey('a'), platform::ScanKey(platform::scan::kUp), platform::CharKey('\r')});
  EXPECT_TRUE(platform::KeyPressed());
  EXPECT_EQ(platform::ReadKey(), 'a');
  EXPECT_EQ(platform::ReadKey(), 0);
  EXPECT_TRUE(platform::KeyPressed());
  EXPECT_EQ(platform::ReadKey(), 0x48);
  EXPECT_EQ(platform::ReadKey(), 13);
  EXPECT_FALSE(platform::KeyPressed());
  // Four reads but three keys: the second half of an extended key is not counted again.
  EXPECT_EQ(host.keysRead, 3);
}

TEST_F(ConsoleKeys, InsertFlagTogglesOnEveryInsRead) {
  const uint16_t ins = platform::ScanKey(platform::scan::kIns);
  Keys({ins, platform::CharKey('x'), ins, ins, platform::ScanKey(platform::scan::kDel)});
  // The flag starts set. Ins clears it, 'x' leaves it, the next two Ins set and clear it, and Del
  // leaves it.
  const uint8_t after[] = {0x00, 0x00, 0x80, 0x00, 0x00};
  EXPECT_EQ(platform::KeyboardFlags(), 0x80);
  for (uint8_t flags : after) {
    platform::BiosReadKey();
    EXPECT_EQ(platform::KeyboardFlags(), flags);
  }
  platform::ResetKeyboardFlags();
  EXPECT_EQ(platform::KeyboardFlags(), 0x80);
}

TEST_F(ConsoleKeys, HeadlessHostScriptAndDate) {
  Keys({0x1E61});
  EXPECT_EQ(platform::BiosReadKey(), 0x1E61);
  EXPECT_EQ(platform::BiosReadKey(), 0);  // the script is over: Ctrl+Break
  // The 0 given after the end of the script does not count as a key read.
  EXPECT_EQ(host.keysRead, 1);
  host.today = {2001, 2, 3, 6};
  EXPECT_EQ(host.Today().year, 2001);
  host.TellUser("a line");
  EXPECT_EQ(host.told, std::vector<std::string>{"a line"});
}

// The high byte is the scan code, the low byte the character: 'q' and 'Q' share 0x10. A character
// without a key here, such as 0xE1, has scan code 0.
TEST(ConsoleKeyWords, PcScanCodes) {
  struct {
    char c;
    uint16_t word;
  } cases[] = {{'q', 0x1071},  {'w', 0x1177},  {'a', 0x1E61}, {'z', 0x2C7A},   {'Q', 0x1051},
               {'m', 0x326D},  {'1', 0x0231},  {'0', 0x0B30}, {'\r', 0x1C0D},  {'\x1B', 0x011B},
               {'\t', 0x0F09}, {'\b', 0x0E08}, {' ', 0x3920}, {'\xE1', 0x00E1}};
  for (auto& k : cases) EXPECT_EQ(platform::CharKey(k.c), k.word) << k.c;
  EXPECT_EQ(platform::ScanKey(0x4F), 0x4F00);
  EXPECT_EQ(platform::LetterScan('p'), 0x19);
  EXPECT_EQ(platform::LetterScan('5'), 0);
}

TEST(ConsoleCp437, Glyphs) {
  struct {
    uint8_t code;
    const char* glyph;
  } cases[] = {{0x00, " "}, {0x01, "☺"}, {0x1A, "→"}, {0x1B, "←"}, {0x41, "A"},     {0x7F, "⌂"},
               {0x81, "ü"}, {0xB0, "░"}, {0xCD, "═"}, {0xE1, "ß"}, {0xFF, "\u00A0"}};
  for (auto& c : cases) EXPECT_EQ(platform::Cp437ToUtf8(c.code), c.glyph) << int(c.code);
}

TEST_F(ConsoleWindow, DumpsAre25LinesOf80Cells) {
  Fill('\xB0', 0x03);
  // The attribute byte of the last cell, 80,25: (1999 * 2) + 1 = 3999, as each cell is a character
  // byte followed by its attribute.
  platform::VideoMemory[(24 * 80 + 79) * 2 + 1] = 0xAB;
  std::string text = platform::DumpText();
  std::string attrs = platform::DumpAttrs();
  std::string shade;
  for (int i = 0; i < 80; ++i) shade += "░";
  std::string expectText, expectAttrs;
  for (int row = 1; row <= 25; ++row) {
    // Line ends stand between rows only, so the dump has 24 of them and none after row 25.
    expectText += (row > 1 ? "\n" : "") + shade;
    expectAttrs += row > 1 ? "\n" : "";
    for (int col = 1; col <= 80; ++col) expectAttrs += row == 25 && col == 80 ? "AB" : "03";
  }
  EXPECT_EQ(text, expectText);
  EXPECT_EQ(attrs, expectAttrs);
  EXPECT_EQ(platform::DumpRow(0), "");
  EXPECT_EQ(platform::CellAttr(81, 1), 0);
}

TEST_F(ConsoleWindow, BiosCursorShapeAndMode) {
  platform::Regs r;
  r.ax = 0x0100;
  r.cx = 0x2020;
  platform::Bios().Int10(r);
  EXPECT_TRUE(platform::Cursor.hidden());
  // Cleared so that the shape read back in cx comes from the call and not from the value set
  // above.
  r = {};
  r.ax = 0x0300;
  platform::GotoXY(5, 3);
  platform::Bios().Int10(r);
  EXPECT_EQ(r.cx, 0x2020);
  EXPECT_EQ(r.dx, 0x0204);  // row 2, column 4 counted from 0
  r = {};
  r.ax = 0x0F00;
  platform::Bios().Int10(r);
  EXPECT_EQ(r.al(), 3);
  EXPECT_EQ(r.ah(), 80);
}

}  // namespace

namespace {

TEST(HeadlessHost, ScriptThatRanOutEndsTheRun) {
  platform::HeadlessHost host;
  host.keys = {platform::CharKey('q')};
  EXPECT_EQ(host.WaitKey(), platform::CharKey('q'));
  // A program may ask again after the break key, so a thousand further waits still get 0; only the
  // one after them throws.
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(host.WaitKey(), 0);
  try {
    host.WaitKey();
    ADD_FAILURE() << "the run went on";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, platform::HeadlessHost::kScriptRanOut);
  }
}

}  // namespace
