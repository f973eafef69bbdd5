/*
 * Runs the setup program's screen code on a headless page with scripted keys and reads back the
 * characters, attributes and cursor it leaves in video memory. The drawing tests first fill the
 * page or write a title, so that cells which must stay untouched can be told from painted ones.
 * The menu tests use a host that copies the page at the first wait for a key, because the menu
 * clears the screen before it returns. The saved cursor and the run defaults are globals shared by
 * the tests, so whoever changes them puts them back.
 */
#include "setup/frame.h"

#include "driver/driver.h"
#include "frame_fixture.h"
#include "platform/dos/errors.h"
#include "screen/boxes.h"
#include "screen/strings.h"
#include "setup/menu.h"

namespace {

using FrameTest = PageTest;

// Takes a string because a glyph such as ░ is several bytes in UTF-8, which std::string(n, c)
// cannot repeat. It also builds attribute texts, two hex digits to a cell.
std::string Repeat(const std::string& glyph, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += glyph;
  return s;
}

const std::string kShadeRow = Repeat("░", 80);

// The code page 437 bytes of a row.
std::string RawRow(int row) {
  // One byte for each column, unlike the UTF-8 of DumpRow, so a column number can serve as an
  // index into the row.
  std::string s;
  for (int col = 1; col <= 80; ++col) s += static_cast<char>(platform::CellChar(col, row));
  return s;
}

TEST(FrameTitle, BothLengths) {
  // The title is 24 characters long and is padded with spaces to the length asked for: 80 - 24 =
  // 56 and 62 - 24 = 38.
  const std::string title = " Pelorin v1.00b \xE1 (beta)";
  EXPECT_EQ(TitleText(80), title + std::string(56, ' '));
  EXPECT_EQ(TitleText(62), title + std::string(38, ' '));
}

TEST_F(FrameTest, GetKeyCodes) {
  // When the low byte of the word is not zero, it is the code, with A to Z turned to lower case; @
  // and [, the neighbours of that range, and codes from 0x80 up stay as they are. When it is zero,
  // the high byte is the code, so 0x4800 gives 72.
  struct {
    uint16_t word, code;
  } cases[] = {
      {platform::CharKey('Q'), 113},
      {platform::CharKey('q'), 113},
      {platform::CharKey('H'), 104},
      {platform::CharKey('@'), 64},
      {platform::CharKey('['), 91},
      {platform::CharKey('\r'), 13},
      {platform::CharKey('\x1B'), 27},
      {0x4800, 72},  // Up
      {0x2000, 32},  // Alt+D acts as Space
      {0x0F00, 15},  // Shift+Tab
      {0x0000, 0},   // Ctrl+Break
      {0x00E1, 0xE1},
      {0x0085, 0x85},
      {0x00C1, 0xC1},
  };
  // The words are all queued before the first read, so a call that took two of them would put the
  // later cases out of step.
  for (auto& c : cases) host.keys.push_back(c.word);
  for (auto& c : cases) EXPECT_EQ(GetKey(), c.code) << std::hex << c.word;
}

TEST_F(FrameTest, CursorShapes) {
  ShowCursor(true);
  EXPECT_EQ(platform::Cursor.start, 5);
  EXPECT_EQ(platform::Cursor.end, 7);
  ShowCursor(false);
  EXPECT_EQ(platform::Cursor.start, 0x20);
  EXPECT_EQ(platform::Cursor.end, 0x20);
  EXPECT_TRUE(platform::Cursor.hidden());

  // The page is filled first so that the clearing shows. It is done in the current colours, 14 on
  // 1, which make the attribute 1E, and leaves the cursor position at 1, 1.
  Fill('x', 0x3F);
  SavedCursor[0] = 0x0B;
  SavedCursor[1] = 0x0C;
  SetColours(14, 1);
  platform::GotoXY(10, 10);
  RestoreCursor();
  EXPECT_EQ(platform::Cursor.start, 0x0B);
  EXPECT_EQ(platform::Cursor.end, 0x0C);
  EXPECT_EQ(platform::DumpRow(13), std::string(80, ' '));
  EXPECT_EQ(platform::DumpAttrs().substr(0, 160), Repeat("1E", 80));
  EXPECT_EQ(platform::WhereX(), 1);
  EXPECT_EQ(platform::WhereY(), 1);
  SavedCursor[0] = 6;
  SavedCursor[1] = 7;
}

// Row 3 (and 5) of the empty menu band.
std::string BandLine() { return "░ " + Repeat("═", 76) + " ░"; }

// In the table, x is a row left untouched, band and bar are the menu's rows, and ░ is a full row
// of shade. Variants 0 and 4 paint nothing.
TEST_F(FrameTest, BackdropVariants) {
  struct {
    uint8_t variant;
    std::vector<std::string> rows;  // rows 1 to 7
  } cases[] = {
      {0, {"x", "x", "x", "x", "x", "x", "x"}}, {1, {"x", "░", "░", "░", "░", "░", "░"}},
      {2, {"x", "x", "x", "x", "x", "x", "░"}}, {3, {"x", "░", "band", "bar", "band", "░", "░"}},
      {4, {"x", "x", "x", "x", "x", "x", "x"}},
  };
  for (auto& c : cases) {
    // Filled again for each variant, or the rows painted by the one before would pass for its own.
    Fill('x', 0x4F);
    PaintBackdrop(c.variant);
    for (int row = 1; row <= 7; ++row) {
      const std::string& r = c.rows[row - 1];
      std::string expected = r == "band"  ? BandLine()
                             : r == "bar" ? "░" + std::string(78, ' ') + "░"
                             : r == "x"   ? std::string(80, 'x')
                                          : kShadeRow;
      EXPECT_EQ(platform::DumpRow(row), expected) << int(c.variant) << " row " << row;
    }
    if (c.variant != 0 && c.variant != 4) {
      EXPECT_EQ(platform::DumpRow(25), kShadeRow);
      EXPECT_EQ(Attrs(1, 25, 2), "0303");
    }
  }
  PaintBackdrop(3);
  EXPECT_EQ(Attrs(1, 3, 4), "030E0E0E");
  EXPECT_EQ(Attrs(77, 4, 4), "0E0E0E03");
}

TEST_F(FrameTest, AboutPanel) {
  Fill('x', 0x4F);
  ShowAbout();
  // The 67 cells start one column left of the frame and end one right of it: x in 7, the frame
  // from 8 to 72, x in 73. With rows 9 and 24 below, this shows that nothing is painted outside
  // the panel.
  EXPECT_EQ(Text(7, 10, 67), "x╒" + Repeat("═", 63) + "╕x");
  EXPECT_EQ(Text(7, 12, 67), "x│" + std::string(63, ' ') + "│x");
  EXPECT_EQ(Text(7, 23, 67), "x╘" + Repeat("═", 63) + "╛x");
  EXPECT_EQ(Text(1, 9, 80), std::string(80, 'x'));
  EXPECT_EQ(Text(1, 24, 80), std::string(80, 'x'));
  EXPECT_EQ(Text(24, 14, 8), "Pelorin ");
  EXPECT_EQ(Attrs(23, 14, 32), "1E" + Repeat("1F", 30) + "1E");
  EXPECT_EQ(Text(31, 16, 15), "Version 1.00b ß");
  EXPECT_EQ(Text(30, 16, 17), " Version 1.00b ß ");
  EXPECT_EQ(Attrs(30, 16, 17), "1E" + Repeat("1F", 15) + "1E");
  EXPECT_EQ(Attrs(9, 11, 2), "1E1E");
}

TEST_F(FrameTest, ConfigFileLabel) {
  const std::string title = TitleText(80);
  const std::string name78(78, 'N'), name79(79, 'N');
  // The label is set so that its last character falls in column 80: " PELORIN.CFG " has 13
  // characters and starts in column 68. At 80 characters it fills the row, at 81 it loses its
  // first space, and at 102 nothing is written at all.
  struct {
    std::string name;
    bool newConfig;
    int column;  // first column of the label; 0: nothing written
    std::string label;
  } cases[] = {
      {"PELORIN.CFG", false, 68, " PELORIN.CFG "},
      {"PELORIN.CFG", true, 62, " PELORIN.CFG (New) "},
      {"A", true, 72, " A (New) "},
      {name78, false, 1, " " + name78 + " "},
      {name79, false, 1, name79 + " "},  // starts at column 0: that cell is dropped
      {std::string(100, 'N'), false, 0, ""},
  };
  for (auto& c : cases) {
    WriteAt(1, 1, 15, 3, title);
    WriteConfigLabel(c.name, c.newConfig);
    std::string expected = title;
    std::string attrs = Repeat("3F", 80);
    if (c.column) {
      expected.replace(c.column - 1, c.label.size(), c.label);
      // Each cell takes two hex digits in the attribute text, hence the doubled position and
      // length.
      attrs.replace((c.column - 1) * 2, c.label.size() * 2, Repeat("30", c.label.size()));
    }
    EXPECT_EQ(RawRow(1), expected) << c.name.size() << " " << c.newConfig;
    EXPECT_EQ(Attrs(1, 1, 80), attrs) << c.name.size() << " " << c.newConfig;
    EXPECT_EQ(platform::CellChar(1, 2), 0);  // nothing ran on into row 2
  }
}

// Takes a copy of the page when the menu first waits for a key.
struct SnapshotHost : platform::HeadlessHost {
  std::string text, attrs;
  uint16_t WaitKey() override {
    // The empty text marks that no copy has been made yet, so later waits leave the first picture
    // alone.
    if (text.empty()) {
      text = platform::DumpText();
      attrs = platform::DumpAttrs();
    }
    return HeadlessHost::WaitKey();
  }
};

struct MenuTest : FrameTest {
  void SetUp() override {
    FrameTest::SetUp();
    // The snapshot host replaces the one that the base SetUp installed, so keys must be queued in
    // snap; those given to Keys() would not be read.
    platform::SetHost(&snap);
    WriteAt(1, 1, 15, 3, TitleText(80));
    SavedCursor[0] = 0x0B;
    SavedCursor[1] = 0x0C;
    ShowCursor(false);
  }
  void TearDown() override {
    SetRunDefaults();
    SavedCursor[0] = 6;
    SavedCursor[1] = 7;
    FrameTest::TearDown();
  }
  static std::string Line(const std::string& s, int row) {
    std::size_t start = 0;
    // A last row without a line end is returned up to the end of the text. For a row past the end,
    // npos + 1 wraps to 0 and the search starts again from the top, so row must exist.
    for (int i = 1; i < row; ++i) start = s.find('\n', start) + 1;
    return s.substr(start, s.find('\n', start) - start);
  }
  SnapshotHost snap;
};

TEST_F(MenuTest, DrawsTheFrameAndReturnsOnKeyZero) {
  SetRunDefaults();
  // Set after SetRunDefaults, so that the defaults cannot undo it.
  NewConfig = true;
  snap.keys = {platform::CharKey('x'), platform::ScanKey(platform::scan::kLeft),
               platform::ScanKey(platform::scan::kRight)};
  MainMenu();
  EXPECT_EQ(snap.keysRead, 3);
  EXPECT_TRUE(Line(snap.text, 1).ends_with("  PELORIN.CFG (New) "));
  EXPECT_EQ(Line(snap.text, 2), kShadeRow);
  EXPECT_EQ(Line(snap.text, 3), BandLine());
  EXPECT_EQ(Line(snap.text, 4),
            "░  Areas selection      Config settings      Lists      Information      Quit  ░");
  // The chosen item's bar covers columns 3 to 19, its 15 letters and a space on either side. The
  // single 06 cells are the first letters of the other four items, in columns 25, 46, 57 and 74.
  EXPECT_EQ(Line(snap.attrs, 4), "0307" + Repeat("60", 17) + Repeat("07", 5) + "06" +
                                     Repeat("07", 20) + "06" + Repeat("07", 10) + "06" +
                                     Repeat("07", 16) + "06" + Repeat("07", 4) + "0E03");
  EXPECT_EQ(Line(snap.text, 5), BandLine());
  EXPECT_EQ(Line(snap.text, 25), kShadeRow);
  // Ended: the screen cleared in the console's colours, the start-up cursor back.
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(platform::DumpRow(row), std::string(80, ' '));
  EXPECT_EQ(Attrs(1, 25, 80), Repeat("07", 80));
  EXPECT_EQ(platform::Cursor.start, 0x0B);
  EXPECT_EQ(platform::Cursor.end, 0x0C);
}

// Esc, q and Q open the Save prompt, whose n ends the program.
TEST_F(MenuTest, EscAndQOpenTheSavePrompt) {
  for (char c : {'\x1B', 'q', 'Q'}) {
    // The x is there to be left over: a count of 2 keys read shows that the program ended at the
    // n. The count is set back because the host lives through all three passes.
    snap.keys = {platform::CharKey(c), platform::CharKey('n'), platform::CharKey('x')};
    snap.keysRead = 0;
    try {
      MainMenu();
      ADD_FAILURE() << "the menu returned";
    } catch (const ProgramEnd& end) {
      EXPECT_TRUE(end.orderly) << c;
      EXPECT_EQ(end.status, 0) << c;
    }
    EXPECT_EQ(snap.keysRead, 2) << c;
  }
}

}  // namespace
