// The terminal library's function keys, to the PC's key words.
#include "platform/termkeys.h"

#include <gtest/gtest.h>

#include <set>

// After the test framework: the library's header defines short macros.
#include <curses.h>

namespace {

using platform::CursesKeyWord;

struct KeyCase {
  int key;
  // Scan code in the high byte, character code in the low one: 0x1C0D is scan code 1C with a
  // carriage return, 0x3B00 has no character.
  uint16_t word;
};

// Several library keys may share one word, as KEY_HOME, KEY_FIND and KEY_A1 do, and F11 does not
// continue from F10: 0x44 is followed by 0x85.
const KeyCase kCases[] = {
    {KEY_F(1), 0x3B00},  {KEY_F(5), 0x3F00},   {KEY_F(10), 0x4400}, {KEY_F(11), 0x8500},
    {KEY_F(12), 0x8600}, {KEY_UP, 0x4800},     {KEY_DOWN, 0x5000},  {KEY_LEFT, 0x4B00},
    {KEY_RIGHT, 0x4D00}, {KEY_HOME, 0x4700},   {KEY_FIND, 0x4700},  {KEY_A1, 0x4700},
    {KEY_END, 0x4F00},   {KEY_SELECT, 0x4F00}, {KEY_C1, 0x4F00},    {KEY_PPAGE, 0x4900},
    {KEY_A3, 0x4900},    {KEY_NPAGE, 0x5100},  {KEY_C3, 0x5100},    {KEY_B2, 0x4C00},
    {KEY_IC, 0x5200},    {KEY_DC, 0x5300},     {KEY_BTAB, 0x0F00},  {KEY_BACKSPACE, 0x0E08},
    {KEY_ENTER, 0x1C0D},
};

TEST(TermKeys, LibraryKeysGiveThePcWords) {
  for (const KeyCase& c : kCases) {
    std::optional<uint16_t> word = CursesKeyWord(c.key);
    // Must stop the test here, since the next line dereferences the optional.
    ASSERT_TRUE(word) << "key " << c.key;
    EXPECT_EQ(*word, c.word) << "key " << c.key;
  }
}

TEST(TermKeys, KeysThePcLacksGiveNone) {
  // -1 is also ERR, which getch returns when it has no key.
  for (int key : {KEY_F(13), KEY_F(24), KEY_MOUSE, KEY_RESIZE, KEY_SUSPEND, KEY_PRINT, 0, -1})
    EXPECT_FALSE(CursesKeyWord(key)) << "key " << key;
}

TEST(TermKeys, EveryKeyHasOneRowAndAnExtendedOrControlWord) {
  std::set<int> keys;
  for (const platform::CursesKeyRow& row : platform::CursesKeyTable()) {
    EXPECT_TRUE(keys.insert(row.key).second) << "key " << row.key << " twice";
    EXPECT_NE(row.word >> 8, 0) << "key " << row.key << " has no scan code";
    // Below the space: Backspace's 0x08 and Enter's 0x0D pass.
    EXPECT_LT(row.word & 0xFF, 0x20) << "key " << row.key << " types a character";
  }
  // Seven more than kCases holds; adding or dropping a table row means changing this count.
  EXPECT_EQ(keys.size(), 32u);
}

}  // namespace
