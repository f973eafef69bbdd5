// The terminal library's function keys, to the PC's key words.
#include "platform/pc/termkeys.h"

#include <gtest/gtest.h>

#include <set>

// After the test framework: the library's header defines short macros.
#include <curses.h>

namespace {

using platform::CursesKeyWord;

// One library key code and the word expected for it: scan code in the high byte, character in the
// low byte. Backspace's 0x0E08 is scan code 0Eh with character 08h; a key that types nothing has 0
// in the low byte.
struct KeyCase {
  int key;
  uint16_t word;
};

// Several codes may share a word: KEY_HOME, KEY_FIND, KEY_A1 and KEY_SHOME all expect 0x4700. F10
// and F11 are both here because the scan codes jump between them, from 44h to 85h.
const KeyCase kCases[] = {
    {KEY_F(1), 0x3B00},   {KEY_F(5), 0x3F00},   {KEY_F(10), 0x4400}, {KEY_F(11), 0x8500},
    {KEY_F(12), 0x8600},  {KEY_UP, 0x4800},     {KEY_DOWN, 0x5000},  {KEY_LEFT, 0x4B00},
    {KEY_RIGHT, 0x4D00},  {KEY_HOME, 0x4700},   {KEY_FIND, 0x4700},  {KEY_A1, 0x4700},
    {KEY_END, 0x4F00},    {KEY_SELECT, 0x4F00}, {KEY_C1, 0x4F00},    {KEY_PPAGE, 0x4900},
    {KEY_A3, 0x4900},     {KEY_NPAGE, 0x5100},  {KEY_C3, 0x5100},    {KEY_B2, 0x4C00},
    {KEY_IC, 0x5200},     {KEY_DC, 0x5300},     {KEY_BTAB, 0x0F00},  {KEY_BACKSPACE, 0x0E08},
    {KEY_ENTER, 0x1C0D},  {KEY_SR, 0x4800},     {KEY_SF, 0x5000},    {KEY_SLEFT, 0x4B00},
    {KEY_SRIGHT, 0x4D00}, {KEY_SHOME, 0x4700},  {KEY_SEND, 0x4F00},  {KEY_SPREVIOUS, 0x4900},
    {KEY_SNEXT, 0x5100},  {KEY_SIC, 0x5200},    {KEY_SDC, 0x5300},
};

TEST(TermKeys, LibraryKeysGiveThePcWords) {
  for (const KeyCase& c : kCases) {
    std::optional<uint16_t> word = CursesKeyWord(c.key);
    // Must stop the test when empty, since the next line dereferences the optional.
    ASSERT_TRUE(word) << "key " << c.key;
    EXPECT_EQ(*word, c.word) << "key " << c.key;
  }
}

TEST(TermKeys, KeysThePcLacksGiveNone) {
  // 0 and -1 (the library's ERR) are not keys, so they must give an empty result, not a word of 0.
  for (int key : {KEY_F(13), KEY_F(24), KEY_MOUSE, KEY_RESIZE, KEY_SUSPEND, KEY_PRINT, 0, -1})
    EXPECT_FALSE(CursesKeyWord(key)) << "key " << key;
}

TEST(TermKeys, EveryKeyHasOneRowAndAnExtendedOrControlWord) {
  std::set<int> keys;
  for (const platform::CursesKeyRow& row : platform::CursesKeyTable()) {
    EXPECT_TRUE(keys.insert(row.key).second) << "key " << row.key << " twice";
    EXPECT_NE(row.word >> 8, 0) << "key " << row.key << " has no scan code";
    // Below 20h leaves 0 and control codes such as Enter's 0Dh.
    EXPECT_LT(row.word & 0xFF, 0x20) << "key " << row.key << " types a character";
  }
  // The set counts distinct keys, so adding or removing a table row means changing this number.
  EXPECT_EQ(keys.size(), 42u);
}

struct NameCase {
  const char* name;
  std::optional<uint16_t> word;
};

// The modified cursor keys that a description names (xterm's kLFT5 is
// Ctrl+Left) are the plain keys, never the PC's Ctrl words (73h would be s).
TEST(TermKeys, NamedModifiedKeysArePlainKeys) {
  const NameCase cases[] = {
      {"kLFT5", 0x4B00},       {"kRIT5", 0x4D00},      {"kUP3", 0x4800},
      {"kDN2", 0x5000},        {"kLFT", 0x4B00},       {"kHOM6", 0x4700},
      {"kEND7", 0x4F00},       {"kPRV5", 0x4900},      {"kNXT8", 0x5100},
      {"kIC3", 0x5200},        {"kDC5", 0x5300},       {"kLFTx", std::nullopt},
      {"kUPx5", std::nullopt}, {"kF13", std::nullopt}, {"KEY_F(13)", std::nullopt},
      {"", std::nullopt},
  };
  // Compares whole optionals, so std::nullopt matches only an empty result.
  for (const NameCase& c : cases) EXPECT_EQ(platform::NamedKeyWord(c.name), c.word) << c.name;
}

}  // namespace
