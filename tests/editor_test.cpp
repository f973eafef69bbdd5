/*
 * Plays queued keys through three field editors and compares text, result, cells and cursor with
 * what is expected. One test uses a table of short key scripts, the other long seeded random
 * streams, split into edits by whichever keys happen to end one. Both first fill the page with a
 * known character and attribute, because a stray write shows only as a cell that differs from that
 * fill. Page, cursor and key queue live outside the editors, so they are set up before the first
 * edit.
 */
#include "editor/editor.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "frame_fixture.h"

namespace {

using EditorTest = PageTest;

using EditFn = void (*)(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, ShortString&, uint16_t&);

constexpr uint8_t kFore = 0x0E, kBack = 0x01;  // the field's attribute is 1Eh
constexpr uint8_t kPageAttr = 0x07;
constexpr char kPageChar = '.';

// A key script: characters are typed as they are; a name in brackets is a
// key: [L] [R] [H] [E] [I] [D] Left, Right, Home, End, Ins, Del; [B]
// Backspace, [Esc], [Ent], [Up], [Tab], [F1]; [0] the zero word; [xNN] the
// word 00NN, a character typed with Alt and the keypad.
std::vector<uint16_t> Script(const std::string& s) {
  namespace scan = platform::scan;
  std::vector<uint16_t> keys;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '[') {
      keys.push_back(platform::CharKey(s[i]));
      continue;
    }
    // Each '[' needs its ']'. A name that matches nothing below adds no key and raises no error,
    // so a typo just shortens the script.
    std::size_t end = s.find(']', i);
    std::string name = s.substr(i + 1, end - i - 1);
    i = end;
    if (name == "L") keys.push_back(platform::ScanKey(scan::kLeft));
    if (name == "R") keys.push_back(platform::ScanKey(scan::kRight));
    if (name == "H") keys.push_back(platform::ScanKey(scan::kHome));
    if (name == "E") keys.push_back(platform::ScanKey(scan::kEnd));
    if (name == "I") keys.push_back(platform::ScanKey(scan::kIns));
    if (name == "D") keys.push_back(platform::ScanKey(scan::kDel));
    if (name == "Up") keys.push_back(platform::ScanKey(scan::kUp));
    if (name == "F1") keys.push_back(platform::ScanKey(scan::kF1));
    if (name == "B") keys.push_back(platform::CharKey('\b'));
    if (name == "Tab") keys.push_back(platform::CharKey('\t'));
    if (name == "Esc") keys.push_back(platform::CharKey('\x1B'));
    if (name == "Ent") keys.push_back(platform::CharKey('\r'));
    if (name == "0") keys.push_back(0);
    // The digits are hexadecimal and the high byte stays zero: [xCB] queues 00CB, which is 203.
    if (name[0] == 'x')
      keys.push_back(static_cast<uint16_t>(std::strtoul(name.c_str() + 1, nullptr, 16)));
  }
  return keys;
}

// The page row with the field's cells at `at` and the fill elsewhere.
std::string PageRow(int at, const std::string& cells) {
  std::string row(80, kPageChar);
  // Columns count from 1 and the string from 0: ten cells at column 71 replace positions 70 to 79,
  // and the row stays 80 long.
  row.replace(at - 1, cells.size(), cells);
  return row;
}

// s must not be longer than width: the subtraction is unsigned and would wrap to a huge count.
std::string Pad(const std::string& s, int width) { return s + std::string(width - s.size(), ' '); }

bool OnlyFieldChanged(int at, int row, int width) {
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      // The field ends at column at + width - 1; with width 0 no cell is skipped, so the whole
      // page must still hold the fill.
      if (r == row && c >= at && c < at + width) continue;
      if (platform::CellChar(c, r) != kPageChar || platform::CellAttr(c, r) != kPageAttr)
        return false;
    }
  }
  return true;
}

TEST_F(EditorTest, KeyScripts) {
  struct Case {
    const char* name;
    EditFn edit;
    int column, row, width;
    const char* text;
    const char* keys;
    bool insertOff;  // the keyboard's Insert state is off before the edit
    // Leaving by Escape hands back the text as it came in, even if it is longer than the field:
    // width 0 keeps "abc". Leaving by Enter cuts it to the width, so 12 characters in a field of 8
    // come back as "abcdefgh".
    const char* want;
    uint16_t result;
    // A field that would pass column 80 is moved left to end there: width 40 at column 60 is drawn
    // from 80 - 40 + 1 = 41. Column 0 and row 30 are off the page, and both become 1.
    int at, atRow;  // where the field lies on the page
    // After the text it is at + length, so "ab" at 10 gives 12. There is no column 81, so the
    // cursor then keeps its last place: 80 after typing the tenth character at 71, but 71 when the
    // field opens already full.
    int cursor;     // the console cursor's column afterwards
    std::string cells;
  } cases[] = {
      {"first char replaces", EditText, 10, 5, 8, "hello", "ab[Ent]", false, "ab", 0, 10, 5, 12,
       "ab      "},
      {"Esc first leaves", EditText, 10, 5, 8, "hello", "[Esc]", false, "hello", 1, 10, 5, 15,
       "hello   "},
      {"Esc restores, 2nd leaves", EditText, 10, 5, 8, "hello", "[L]x[Esc][Esc]", false, "hello", 1,
       10, 5, 15, "hello   "},
      {"replace after restore", EditText, 10, 5, 8, "hello", "[L]x[Esc]ab[Ent]", false, "ab", 0, 10,
       5, 12, "ab      "},
      {"restore cuts to width", EditText, 10, 5, 8, "abcdefghijkl", "[B][Esc][Ent]", false,
       "abcdefgh", 0, 10, 5, 18, "abcdefgh"},
      {"insert: full field refuses", EditText, 10, 5, 8, "abcdefgh", "[H]x[Ent]", false, "abcdefgh",
       0, 10, 5, 10, "abcdefgh"},
      {"overwrite at end of full", EditText, 10, 5, 8, "abcdefgh", "[I]xy[Ent]", false, "abcdefgh",
       0, 10, 5, 18, "abcdefgh"},
      {"overwrite in the middle", EditText, 10, 5, 8, "abcdefgh", "[I][H][R]XY[Ent]", false,
       "aXYdefgh", 0, 10, 5, 13, "aXYdefgh"},
      {"Ins from flags: off", EditText, 10, 5, 8, "abc", "[H]x[Ent]", true, "xbc", 0, 10, 5, 11,
       "xbc     "},
      {"Ins from flags: off, Ins", EditText, 10, 5, 8, "abc", "[H][I]x[Ent]", true, "xabc", 0, 10,
       5, 11, "xabc    "},
      {"Del and Backspace", EditText, 10, 5, 8, "abcdef", "[H][D][R][R][B][Ent]", false, "bdef", 0,
       10, 5, 11, "bdef    "},
      {"Backspace/Del at the ends", EditText, 10, 5, 8, "ab", "[H][B][E][D][Ent]", false, "ab", 0,
       10, 5, 12, "ab      "},
      {"Right stops after text", EditText, 10, 5, 8, "ab", "[H][R][R][R][R]x[Ent]", false, "abx", 0,
       10, 5, 13, "abx     "},
      {"cursor at 81 stays", EditText, 71, 5, 10, "abcdefghi", "[E]j[Ent]", false, "abcdefghij", 0,
       71, 5, 80, "abcdefghij"},
      {"full at right edge opens", EditText, 71, 5, 10, "abcdefghij", "[Ent]", false, "abcdefghij",
       0, 71, 5, 71, "abcdefghij"},
      {"width 40 at column 60", EditText, 60, 5, 40, "hi", "[Ent]", false, "hi", 0, 41, 5, 43,
       Pad("hi", 40)},
      {"width above 80", EditText, 5, 5, 200, "hi", "[E]![Ent]", false, "hi!", 0, 1, 5, 4,
       Pad("hi!", 80)},
      {"off-page position", EditText, 0, 30, 4, "hi", "[Ent]", false, "hi", 0, 1, 1, 3, "hi  "},
      {"width 0", EditText, 10, 5, 0, "abc", "x[I]y[Ent]", false, "", 0, 10, 5, 10, ""},
      {"width 0 Esc", EditText, 10, 5, 0, "abc", "[Esc]", false, "abc", 1, 10, 5, 10, ""},
      {"digits ignore the rest", EditDigits, 10, 5, 8, "12",
       "a[Up][Tab][F1][0][x82][xE0]3 b4.[Ent]", false, "3 4", 0, 10, 5, 13, "3 4     "},
      {"word ignores space", EditWord, 10, 5, 8, "ab", "[E] c[Ent]", false, "abc", 0, 10, 5, 13,
       "abc     "},
      {"Alt-keypad 203 is Left", EditText, 10, 5, 8, "abc", "[E][xCB]x[Ent]", false, "abxc", 0, 10,
       5, 13, "abxc    "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fill(kPageChar, kPageAttr);
    platform::ConsoleReset();
    platform::ResetKeyboardFlags();
    // Insert is on after the reset. Reading one Ins through BiosReadKey turns it off before the
    // edit, and the script then replaces the queue.
    if (c.insertOff) {
      host.keys.assign({platform::ScanKey(platform::scan::kIns)});
      platform::BiosReadKey();
    }
    std::vector<uint16_t> keys = Script(c.keys);
    host.keys.assign(keys.begin(), keys.end());

    ShortString text = c.text;
    // Neither 0 nor 1, so an edit that never sets result fails the comparison.
    uint16_t result = 7;
    c.edit(static_cast<uint8_t>(c.column), static_cast<uint8_t>(c.row),
           static_cast<uint8_t>(c.width), kFore, kBack, text, result);

    // The script's last key must be the one that ends the edit; an early return would leave keys
    // here.
    EXPECT_TRUE(host.keys.empty());
    EXPECT_EQ(text, c.want);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(platform::WhereX(), c.cursor);
    EXPECT_EQ(platform::WhereY(), c.atRow);
    int width = std::min(c.width, 80);
    std::string attrs;
    for (int i = 0; i < width; ++i) attrs += "1E";
    EXPECT_EQ(platform::DumpRow(c.atRow), PageRow(c.at, c.cells));
    EXPECT_EQ(Attrs(c.at, c.atRow, width), attrs);
    EXPECT_TRUE(OnlyFieldChanged(c.at, c.atRow, width));
  }
}

// Seeded random keys, every low byte and every extended key, through each
// entry point and field shapes at the page's limits. After each edit the
// text is either unchanged (Escape) or fits the field, it holds only
// characters the field takes, the field shows it and nothing outside the
// field was written.
TEST_F(EditorTest, RandomKeys) {
  namespace scan = platform::scan;
  struct Entry {
    EditFn edit;
    bool (*takes)(uint8_t);
    const char* text;
  } entries[] = {
      {EditWord, [](uint8_t c) { return c >= 0x21 && c <= 0x7E; }, "word"},
      {EditText, [](uint8_t c) { return c >= 0x20 && c <= 0x7E; }, "some text"},
      {EditDigits, [](uint8_t c) { return c == ' ' || (c >= '0' && c <= '9'); }, "12 34"},
  };
  struct Shape {
    int column, row, width, at, atRow;
  } shapes[] = {
      {10, 5, 8, 10, 5},  {75, 25, 10, 71, 25}, {1, 1, 0, 1, 1},
      {3, 40, 255, 1, 1}, {1, 12, 1, 1, 12},
  };
  const uint16_t editing[] = {
      platform::ScanKey(scan::kLeft), platform::ScanKey(scan::kRight),
      platform::ScanKey(scan::kHome), platform::ScanKey(scan::kEnd),
      platform::ScanKey(scan::kIns),  platform::ScanKey(scan::kDel),
      platform::CharKey('\b'),        platform::CharKey('\x1B'),
  };
  // The fixed seed and plain % give the same keys on every run, so a failure can be repeated. The
  // generator runs on across the loops, so each entry and shape gets its own stream.
  std::mt19937 rng(20240611);
  for (const Entry& e : entries) {
    for (const Shape& shape : shapes) {
      SCOPED_TRACE(testing::Message() << e.text << " width " << shape.width);
      Fill(kPageChar, kPageAttr);
      platform::ConsoleReset();
      host.keys.clear();
      for (int i = 0; i < 3000; ++i) {
        uint16_t word;
        // An even draw over all words would seldom hit an editing key, so a quarter of the draws
        // come from that list.
        switch (rng() % 4) {
          case 0:
            word = editing[rng() % std::size(editing)];
            break;
          case 1:
            word = static_cast<uint16_t>(0x20 + rng() % 0x5F);
            break;
          case 2:
            word = platform::ScanKey(static_cast<uint8_t>(rng()));
            break;
          default:
            word = static_cast<uint16_t>(rng() & 0xFFFF);
            break;
        }
        host.keys.push_back(word);
      }
      // Enter ends an edit, so the last one cannot run out of keys, whatever the random part left
      // open.
      host.keys.push_back(platform::CharKey('\r'));

      int width = std::min(shape.width, 80);
      ShortString text = e.text;
      int edits = 0, changed = 0;
      while (!host.keys.empty()) {
        uint16_t result = 7;
        const ShortString before = text;
        e.edit(static_cast<uint8_t>(shape.column), static_cast<uint8_t>(shape.row),
               static_cast<uint8_t>(shape.width), kFore, kBack, text, result);
        ++edits;
        ASSERT_TRUE(result == 0 || result == 1);
        if (result == 1) {
          ASSERT_EQ(text, before);
        } else {
          // Escape may hand back text longer than the field, so the limit applies only to result
          // 0.
          ASSERT_LE(text.size(), static_cast<std::size_t>(width));
          if (text != before) ++changed;
        }
        for (char c : text) ASSERT_TRUE(e.takes(static_cast<uint8_t>(c))) << int(c);
        // The field shows as much of the text as fits: at width 1, "word" kept by Escape shows as
        // "w".
        ASSERT_EQ(Text(shape.at, shape.atRow, width), Pad(Cut(text, width), width));
        ASSERT_TRUE(OnlyFieldChanged(shape.at, shape.atRow, width));
        ASSERT_GE(platform::WhereX(), 1);
        ASSERT_LE(platform::WhereX(), 80);
      }
      // More than one edit means that a random key ended at least one, not just the final Enter.
      EXPECT_GT(edits, 1);
      // With width 0 the text can change only once, from the starting text to empty, so no change
      // is asked for.
      if (width > 0) {
        EXPECT_GT(changed, 0);
      }
    }
  }
}

}  // namespace
