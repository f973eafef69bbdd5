/*
 * Pins down exact results of the text-mode screen routines: direct cell writes, adapter detection,
 * rectangles, frames, centred text, padding, trimming and colour attributes. Tables of inputs and
 * expected values drive the tests, and the drawing results are read back from the emulated video
 * page. That page, the console attribute and the detected adapter settings are globals shared
 * between cases, so a case sets up what it depends on before it calls the routine. Detection runs
 * against a scripted BIOS that also serves the retrace port, and must come before the writes whose
 * port reads are counted.
 */
#include <cstdio>
#include <vector>

#include "frame_fixture.h"
#include "screen/boxes.h"
#include "screen/strings.h"
#include "screen/writer.h"

namespace {

using ScreenWriter = PageTest;
using ScreenBoxes = PageTest;

// Every non-zero cell of the page as "col,row=char", in page order.
std::string WrittenCells() {
  std::string out;
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      uint8_t c = platform::CellChar(col, row);
      // Zero stands for an untouched cell, so the listing means something only if the page was
      // zeroed before the write.
      if (c == 0) continue;
      if (!out.empty()) out += ' ';
      out += std::to_string(col) + "," + std::to_string(row) + "=" + static_cast<char>(c);
    }
  }
  return out;
}

TEST_F(ScreenWriter, CellsRunOnAndOutsideOnesAreDropped) {
  // Start positions on and off the page. Column 0 is a cell before column 1, not column 80 of the
  // row above: at 0,5 the A is lost and B lands on 1,5. From 79,0 two characters pass unseen along
  // row 0, then C reaches 1,1. A start beyond column 80 never wraps back on.
  struct Case {
    int col, row;
    std::string text, cells;
  } cases[] = {
      {78, 3, "ABCDE", "78,3=A 79,3=B 80,3=C 1,4=D 2,4=E"},
      {0, 5, "ABC", "1,5=B 2,5=C"},
      {0, 1, "AB", "1,1=B"},
      {5, 0, "AB", ""},
      {79, 0, "ABCD", "1,1=C 2,1=D"},
      {0, 0, std::string(81, '.') + "XY", "1,1=X 2,1=Y"},
      {79, 25, "ABCD", "79,25=A 80,25=B"},
      {3, 26, "AB", ""},
      {81, 1, "AB", ""},
      {235, 1, "AB", ""},
      {1, 1, "", ""},
  };
  for (const Case& c : cases) {
    std::memset(platform::VideoMemory, 0, sizeof platform::VideoMemory);
    FastWrite(static_cast<uint8_t>(c.col), static_cast<uint8_t>(c.row), 0x8F, c.text);
    EXPECT_EQ(WrittenCells(), c.cells) << c.col << "," << c.row << " " << c.text;
  }
  FastWrite(40, 12, 0xFF, "x");
  EXPECT_EQ(platform::CellAttr(40, 12), 0xFF);
  // Column 40, row 12 is (11 * 80 + 39) * 2 = byte 1838; the attribute is the byte after it.
  EXPECT_EQ(platform::VideoMemory[(11 * 80 + 39) * 2], 'x');  // the PC's cell offset
}

// Answers the probes as a chosen adapter would, and logs them.
struct FakeAdapter : platform::VideoBios {
  uint8_t mode = 3;
  bool vga = false, mcga = false;
  int egaBh = -1;  // -1: no EGA
  // When false, BH and BL are still filled in but CX keeps the caller's value, which detection
  // must not accept as an EGA.
  bool egaChangesCx = true;
  // Successive values of the status port, repeated from the start when used up.
  std::vector<uint8_t> port{1, 0, 1};
  std::size_t portReads = 0;
  std::string calls;

  void Int10(platform::Regs& r) override {
    char name[8];
    // Function 12h is logged with its BL subfunction, because two different probes share it. The
    // name is formatted before the replies below change the registers.
    if (r.ah() == 0x12) {
      std::snprintf(name, sizeof name, "12/%02X", r.bl());
    } else {
      std::snprintf(name, sizeof name, "%02X", r.ah());
    }
    calls += calls.empty() ? name : std::string(" ") + name;
    // The mode goes in AL, with 50h (80 columns) in AH: mode 7 gives 5007h.
    if (r.ah() == 0x0F) r.ax = static_cast<uint16_t>(0x5000 | mode);
    // A supported function echoes its number in AL; otherwise AX stays as the caller set it.
    if (r.ah() == 0x1C && vga) r.ax = 0x1C1C;
    if (r.ah() == 0x12 && r.bl() == 0x32 && mcga) r.ax = 0x1212;
    if (r.ah() == 0x12 && r.bl() == 0x10 && egaBh >= 0) {
      // The colour or mono answer belongs in BH: egaBh 1 gives BX 0103h.
      r.bx = static_cast<uint16_t>(egaBh << 8 | 0x03);
      if (egaChangesCx) r.cx = 0x0009;
    }
  }
  uint8_t InPort(uint16_t p) override {
    EXPECT_EQ(p, 0x3DA);
    return port[portReads++ % port.size()];
  }
};

TEST_F(ScreenWriter, AdapterTable) {
  // Kinds are 4 VGA, 3 MCGA, 2 EGA, 1 CGA and 0 monochrome. An EGA counts only if CX changed and
  // BH fits the mode, 0 with mode 3 or 1 with mode 7; otherwise the mode alone decides between 1
  // and 0.
  struct Case {
    const char* name;
    uint8_t mode;
    bool vga, mcga;
    int egaBh;
    bool egaChangesCx;
    uint8_t kind;
    const char* calls;
  } cases[] = {
      {"VGA", 3, true, false, -1, true, 4, "0F 1C"},
      {"VGA mono", 7, true, false, -1, true, 4, "0F 1C"},
      {"answers all", 3, true, true, 0, true, 4, "0F 1C"},
      {"MCGA", 3, false, true, -1, true, 3, "0F 1C 12/32"},
      {"MCGA and EGA", 3, false, true, 0, true, 3, "0F 1C 12/32"},
      {"EGA colour", 3, false, false, 0, true, 2, "0F 1C 12/32 12/10"},
      {"EGA mono", 7, false, false, 1, true, 2, "0F 1C 12/32 12/10"},
      {"EGA mono, colour mode", 3, false, false, 1, true, 1, "0F 1C 12/32 12/10"},
      {"EGA colour, mode 7", 7, false, false, 0, true, 0, "0F 1C 12/32 12/10"},
      {"EGA BH 2", 3, false, false, 2, true, 1, "0F 1C 12/32 12/10"},
      {"EGA, CX unchanged", 3, false, false, 0, false, 1, "0F 1C 12/32 12/10"},
      {"CGA", 3, false, false, -1, true, 1, "0F 1C 12/32 12/10"},
      {"monochrome", 7, false, false, -1, true, 0, "0F 1C 12/32 12/10"},
  };
  for (const Case& c : cases) {
    FakeAdapter bios;
    bios.mode = c.mode;
    bios.vga = c.vga;
    bios.mcga = c.mcga;
    bios.egaBh = c.egaBh;
    bios.egaChangesCx = c.egaChangesCx;
    platform::SetBios(&bios);
    EXPECT_EQ(DetectAdapter(), c.kind) << c.name;
    EXPECT_EQ(AdapterKind, c.kind) << c.name;
    // The segment follows the mode, not the adapter: a VGA in mode 7 still uses B000h.
    EXPECT_EQ(VideoSegment, c.mode == 7 ? 0xB000 : 0xB800) << c.name;
    EXPECT_EQ(WaitRetrace, c.kind == 1) << c.name;
    // The log proves the order of the probes and that they stop at the first adapter that answers.
    EXPECT_EQ(bios.calls, c.calls) << c.name;
  }
}

TEST_F(ScreenWriter, CgaRetraceWaitEnds) {
  // Each port list is as long as the reads one cell takes, so the next cell starts at the list's
  // beginning. With 0, 8, 1 the first read ends the first loop, 8 leaves bit 0 clear, and 1
  // releases the store.
  struct Case {
    std::vector<uint8_t> port;
    std::size_t readsPerCell;
  } cases[] = {
      {{1, 0, 1}, 3},  // in a retrace, then drawing, then the next retrace
      {{8}, 1},        // a vertical retrace: store at once
      {{9}, 1},
      {{0, 8, 1}, 3},  // the second loop looks at bit 0 only
  };
  for (const Case& c : cases) {
    FakeAdapter bios;
    bios.port = c.port;
    platform::SetBios(&bios);
    // A fake that answers no adapter probe in mode 3 is kind 1, the one that turns the retrace
    // wait on.
    ASSERT_EQ(DetectAdapter(), 1);
    FastWrite(1, 1, 0x07, "");
    EXPECT_EQ(bios.portReads, 0u);
    FastWrite(1, 2, 0x07, "CGA!");
    // Four characters at three reads each make 12.
    EXPECT_EQ(bios.portReads, 4 * c.readsPerCell);
    EXPECT_EQ(Text(1, 2, 4), "CGA!");
  }
}

// MakeAttr doesn't mask its arguments: background 9 sets the top bit (9Fh), and foreground 1Fh
// spills into the background bits, giving 3Fh with background 2. RepeatChar yields a single
// character for a count of 0 or above 80.
TEST(ScreenAttr, MakeAttrAndRepeatChar) {
  struct {
    uint8_t fg, bg, attr;
  } attrs[] = {{15, 1, 0x1F}, {14, 0, 0x0E}, {0, 7, 0x70}, {15, 9, 0x9F}, {0x1F, 2, 0x3F}};
  for (auto& a : attrs) EXPECT_EQ(MakeAttr(a.fg, a.bg), a.attr) << int(a.fg) << "/" << int(a.bg);
  struct {
    uint8_t count;
    std::size_t length;
  } repeats[] = {{0, 1}, {1, 1}, {79, 79}, {80, 80}, {81, 1}, {255, 1}};
  for (auto& r : repeats) {
    EXPECT_EQ(RepeatChar(r.count, '\xB0'), std::string(r.length, '\xB0')) << int(r.count);
  }
}

TEST_F(ScreenBoxes, ClearRectLimits) {
  const std::string dots(80, '.');
  // The right edge is clipped to column 80, so 70 to 100 blanks 11 cells. A top below the bottom
  // does nothing, but a left past the right still blanks one cell per row, at left.
  struct Case {
    int16_t left, top, right, bottom;
    std::string row2, row3;
  } cases[] = {
      {70, 2, 100, 3, std::string(69, '.') + std::string(11, ' '),
       std::string(69, '.') + std::string(11, ' ')},
      {5, 4, 10, 3, dots, dots},
      {10, 2, 5, 3, std::string(9, '.') + " " + std::string(70, '.'),
       std::string(9, '.') + " " + std::string(70, '.')},
  };
  for (const Case& c : cases) {
    Fill('.', 0x07);
    ClearRect(c.left, c.top, c.right, c.bottom, 15, 1);
    EXPECT_EQ(platform::DumpRow(2), c.row2) << c.left << " " << c.right;
    EXPECT_EQ(platform::DumpRow(3), c.row3) << c.left << " " << c.right;
    EXPECT_EQ(platform::DumpRow(4), dots);
  }
  Fill('.', 0x07);
  ClearRect(70, 2, 100, 2, 15, 1);
  EXPECT_EQ(Attrs(69, 2, 12), "071F1F1F1F1F1F1F1F1F1F1F");
}

TEST_F(ScreenBoxes, FrameStyles) {
  // Styles 0 to 4 select a border set; the others tried here are drawn as the character with that
  // code, of which only the low byte counts, so 256 becomes 0.
  struct Case {
    uint16_t style;
    const char *top, *side, *bottom;
  } cases[] = {
      {0, "    ", " .. ", "    "},   {1, "┌──┐", "│..│", "└──┘"},   {2, "╔══╗", "║..║", "╚══╝"},
      {3, "╓──╖", "║..║", "╙──╜"},   {4, "╒══╕", "│..│", "╘══╛"},   {5, "♣♣♣♣", "♣..♣", "♣♣♣♣"},
      {177, "▒▒▒▒", "▒..▒", "▒▒▒▒"}, {256, "    ", " .. ", "    "},
  };
  for (const Case& c : cases) {
    Fill('.', 0x07);
    DrawFrame(2, 2, 5, 4, 14, 1, c.style);
    EXPECT_EQ(Text(1, 2, 6), std::string(".") + c.top + ".") << c.style;
    EXPECT_EQ(Text(1, 3, 6), std::string(".") + c.side + ".") << c.style;
    EXPECT_EQ(Text(1, 4, 6), std::string(".") + c.bottom + ".") << c.style;
    // Only the two side cells take 1Eh; the inside keeps its text and its colour.
    EXPECT_EQ(Attrs(1, 3, 6), "071E07071E07") << c.style;
    EXPECT_EQ(platform::DumpRow(1), std::string(80, '.'));
    EXPECT_EQ(platform::DumpRow(5), std::string(80, '.'));
  }
  // Reads what the last case left, so style 256 must stay at the end of the table. The dump shows
  // 00h as a space, hence the look at the raw cell.
  EXPECT_EQ(platform::CellChar(2, 2), 0);  // style 256 draws character 00h
}

TEST_F(ScreenBoxes, NarrowFramesAndBoxes) {
  // With top and bottom on one row the bottom border wins. A box two columns wide has no inside,
  // yet column 3 is blanked and its right side goes.
  struct Case {
    bool box;
    int16_t right, bottom;
    std::vector<std::string> rows;  // rows 2 to 5, columns 1 to 6
  } cases[] = {
      {false, 3, 4, {".┌┐...", ".││...", ".└┘...", "......"}},
      {true, 3, 4, {".┌┐...", ".│ ...", ".└┘...", "......"}},
      {false, 5, 2, {".└──┘.", "......", "......", "......"}},
      {false, 5, 3, {".┌──┐.", ".└──┘.", "......", "......"}},
      {true, 5, 4, {".┌──┐.", ".│  │.", ".└──┘.", "......"}},
  };
  for (const Case& c : cases) {
    Fill('.', 0x07);
    if (c.box) {
      DrawBox(2, 2, c.right, c.bottom, 14, 1, 1);
    } else {
      DrawFrame(2, 2, c.right, c.bottom, 14, 1, 1);
    }
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(Text(1, 2 + i, 6), c.rows[i]) << c.right << "," << c.bottom << " row " << 2 + i;
  }
  // Depends on the last case being the box from column 2 to 5.
  EXPECT_EQ(Attrs(1, 3, 6), "071E1E1E1E07");  // the inside takes the frame's colours
}

TEST_F(ScreenBoxes, WriteCentred) {
  // The first column is 40 minus half the length, rounded down: 5 characters start at 40 - 2 = 38,
  // and 79 at 40 - 39 = 1.
  struct Case {
    std::string text;
    int first;  // 0: nothing written
  } cases[] = {
      {"ABCDE", 38}, {"AB", 39}, {std::string(18, 'x'), 31}, {std::string(79, 'x'), 1}, {"", 0}};
  for (const Case& c : cases) {
    std::memset(platform::VideoMemory, 0, sizeof platform::VideoMemory);
    WriteCentred(7, 15, 1, c.text);
    std::string expected;
    // Untouched zero cells are dumped as spaces, so the expected row is padded with spaces.
    if (c.first) expected = std::string(c.first - 1, ' ') + c.text;
    expected.resize(80, ' ');
    EXPECT_EQ(platform::DumpRow(7), expected) << c.text.size();
    if (c.first) {
      EXPECT_EQ(platform::CellAttr(c.first, 7), 0x1F);
    }
  }
}

TEST(ScreenStrings, PadAndTrim) {
  const std::string s255(255, ' ');
  // Padding never shortens a text, and a negative width acts like 0. Results stop at 255
  // characters: at width 300 the left padding alone fills them, so PadLeft loses the text, while
  // PadRight keeps it and adds 245 spaces.
  struct Case {
    int16_t width;
    std::string text, left, right;
  } pads[] = {
      {8, "123", "     123", "123     "},
      {12, "FILENAME", "    FILENAME", "FILENAME    "},
      {3, "", "   ", "   "},
      {3, "abc", "abc", "abc"},
      {2, "abcd", "abcd", "abcd"},
      {0, "ab", "ab", "ab"},
      {-5, "ab", "ab", "ab"},
      {300, "0123456789", s255, "0123456789" + std::string(245, ' ')},
  };
  for (const Case& c : pads) {
    EXPECT_EQ(PadLeft(c.width, c.text), c.left) << c.width << " " << c.text;
    EXPECT_EQ(PadRight(c.width, c.text), c.right) << c.width << " " << c.text;
  }
  // Only spaces are trimmed; tabs stay.
  struct {
    std::string text, left, right;
  } trims[] = {
      {"  a b  ", "a b  ", "  a b"},
      {"   ", "", ""},
      {"", "", ""},
      {"\ta\t", "\ta\t", "\ta\t"},
  };
  for (auto& t : trims) {
    EXPECT_EQ(TrimLeft(t.text), t.left) << "[" << t.text << "]";
    EXPECT_EQ(TrimRight(t.text), t.right) << "[" << t.text << "]";
  }
}

TEST(ScreenStrings, UpperCase) {
  EXPECT_EQ(UpperCase(""), "");
  // The characters just outside a to z and the bytes above 7Fh must come through unchanged.
  EXPECT_EQ(UpperCase("az-AZ 09@[`{\x81\xE1"), "AZ-AZ 09@[`{\x81\xE1");
}

TEST(ScreenStrings, SetColours) {
  // Unlike MakeAttr, the background keeps only three bits (9 becomes 1), and bit 4 of the
  // foreground becomes the blink bit: 30 on 0 gives 8Eh.
  struct {
    uint8_t before, fg, bg, after;
  } cases[] = {
      {0x07, 14, 1, 0x1E}, {0x07, 30, 0, 0x8E},
      {0x07, 15, 9, 0x1F}, {0x8F, 7, 0, 0x07},  // the old blink bit goes
      {0x4F, 2, 12, 0x42},
  };
  for (auto& c : cases) {
    platform::TextAttr(c.before);
    SetColours(c.fg, c.bg);
    EXPECT_EQ(platform::Console.attr, c.after) << int(c.fg) << "/" << int(c.bg);
  }
  // The console attribute is global and this test has no fixture, so it resets it for the tests
  // that follow.
  platform::ConsoleReset();
}

}  // namespace
