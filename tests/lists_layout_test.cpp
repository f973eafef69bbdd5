/*
 * Pins down the exact bytes of each piece of a list: area boxes, file lines, title blocks and
 * totals. Every layout function under test appends to a string, which is compared either whole or
 * line by line after Lines has split it at CR LF. Frame characters are written as code page 437
 * bytes, so one byte is one column and string sizes serve as widths. Some line feeds stand without
 * a carriage return and stay inside the split lines.
 */
#include <gtest/gtest.h>

#include "lists/layout.h"
#include "lists/listrows.h"
#include "lists_fixture.h"

namespace {

using listtest::Lines;

TEST(ListsLayout, AreaBoxStyles) {
  // top left, horizontal, top right, vertical, bottom left, bottom right
  const char* styles[] = {
      "      ",
      "\xC4\xC4\xC4 \xC4\xC4",
      "\xCD\xCD\xCD \xCD\xCD",
      "\xDA\xC4\xBF\xB3\xC0\xD9",
      "\xD5\xCD\xB8\xB3\xD4\xBE",
      "\xD6\xC4\xB7\xBA\xD3\xBD",
      "\xC9\xCD\xBB\xBA\xC8\xBC",
  };
  // Styles count from 1, so style 1 is the first row, made of blanks only.
  for (int style = 1; style <= 7; ++style) {
    const std::string c = styles[style - 1];
    std::string out;
    DrawAreaBox(out, static_cast<uint8_t>(style), "Utilities");
    // The horizontal run is 11 long: the 9 letters of Utilities and a blank on each side.
    std::string expected = "\r\n " + c.substr(0, 1) + std::string(11, c[1]) + c[2] + "\r\n " +
                           c[3] + " Utilities " + c[3] + "\r\n " + c[4] + std::string(11, c[1]) +
                           c[5] + "\n\r\n";
    EXPECT_EQ(out, expected) << "style " << style;
  }
}

TEST(ListsLayout, AreaBoxWidthFollowsName) {
  for (std::size_t length : {0u, 1u, 40u}) {
    std::string out;
    DrawAreaBox(out, 7, std::string(length, 'N'));
    std::vector<std::string> lines = Lines(out);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "");
    // The 5 extra columns are the leading blank, the two side characters and a blank on each side
    // of the name. An empty name still gets a full box.
    EXPECT_EQ(lines[1].size(), length + 5);
    EXPECT_EQ(lines[2].size(), length + 5);
    // The box ends in LF CR LF; the split takes the CR LF and leaves the lone LF on this line.
    EXPECT_EQ(lines[3], " \xC8" + std::string(length + 2, '\xCD') + "\xBC\n");
  }
}

// The size or mark ends at column 20, followed by a blank, the star or a blank, and the
// description. An eight-digit size fills all the room after a 12-character name column.
TEST(ListsLayout, FileLines) {
  struct Case {
    const char* fileName;
    SizeMark mark;
    uint32_t size;
    bool star;
    const char* description;
    const char* line;
  } cases[] = {
      {"NOTES   .TXT", SizeMark::kSize, 2048, true, "Notes", "NOTES.TXT       2048 *Notes"},
      {"            ", SizeMark::kSize, 0, false, "d", "                   0  d"},
      {"A B C D.ZIP", SizeMark::kSize, 8388480, false, "", "ABCD.ZIP     8388480  "},
      {"TWELVECHARS1", SizeMark::kOffline, 128, true, "x", "TWELVECHARS1 Offline *x"},
      {"X.ZIP", SizeMark::kNotValidated, 128, false, "y", "X.ZIP        NOT Val  y"},
      {"", SizeMark::kSize, 12345678, false, "", "            12345678  "},
  };
  for (const Case& c : cases) {
    std::string out;
    // Blanks are dropped from the stored name, so 12 bytes are enough, but a full-length name
    // leaves no room for a terminator.
    char buffer[12];
    AppendFileLine(out, ListedName(c.fileName, buffer), c.mark, c.size, c.star, c.description);
    EXPECT_EQ(out, std::string(c.line) + "\r\n") << c.fileName;
  }
}

TEST(ListsLayout, TitleBlocks) {
  std::string master, recent;
  AppendTitleBlock(master, RowOf(kMasterList), "Monday 03/04/91", 30);
  AppendTitleBlock(recent, RowOf(kRecentList), "Monday 03/04/91", 7);
  // The rule runs from three columns before the text to three columns after it when the day count
  // has two digits.
  std::string m = "  " + std::string(52, '\xFE') + "\r\n";
  std::string r = "  " + std::string(49, '\xFE') + "\r\n";
  EXPECT_EQ(master, m + "\n     This list created Monday 03/04/91\r\n" +
                        "     Files marked with * are less than 30 days old.\r\n\n" + m);
  EXPECT_EQ(recent, r + "\n     This list created Monday 03/04/91\r\n" +
                        "     All files listed are less than 7 days old.\r\n\n" + r);
}

TEST(ListsLayout, AreaTotal) {
  std::string out;
  // Both values are beyond their old-style limits: 70000 exceeds 16 bits and the byte total
  // exceeds 32 bits.
  AppendAreaTotal(out, 70000, 587193600000u);
  EXPECT_EQ(out, "\r\n> Total of 70000 files (587193600000 bytes) in this Area\r\n\r\n");
}

TEST(ListsLayout, GrandTotalIsFramedIn80Columns) {
  struct Case {
    uint64_t files, bytes;
  } cases[] = {{0, 0}, {1, 2048}, {70000, 587193600000u}, {67107840, 562945486848000u}};
  for (const Case& c : cases) {
    std::string out;
    AppendGrandTotal(out, c.files, c.bytes);
    std::vector<std::string> lines = Lines(out);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "\xC9" + std::string(78, '\xCD') + "\xBB");
    std::string files = "\xBA Total number of files : " + std::to_string(c.files);
    std::string bytes = "Total number of bytes : " + std::to_string(c.bytes) + " \xBA";
    // The gap between the two halves shrinks as the numbers grow, which keeps the right border in
    // column 80.
    EXPECT_EQ(lines[3], files + std::string(80 - files.size() - bytes.size(), ' ') + bytes);
    EXPECT_EQ(lines[4], "\xBA" + std::string(78, ' ') + "\xBA");
    EXPECT_EQ(lines[5], "\xBA" + std::string(CreditText()) + "\xBA");
    EXPECT_EQ(lines[6], "\xC8" + std::string(78, '\xCD') + "\xBC");
    // Starts at 2 because the first two lines are the empty ones above the frame. For the credit
    // line this means that CreditText must be exactly 78 characters long.
    for (std::size_t i = 2; i < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 80u) << i;
  }
  std::string_view credit = CreditText();
  EXPECT_EQ(credit.front(), ' ');
  EXPECT_EQ(credit.back(), ' ');
  EXPECT_NE(credit.find("Pelorin v1.00"), std::string_view::npos);
}

}  // namespace
