// The table of the library's function keys: the F keys, the cursor and
// editing keys, the keypad's corners and middle (A1..C3), Shift+Tab,
// Backspace and Enter.
#include "platform/termkeys.h"

#include <curses.h>

#include "platform/keyboard.h"

namespace platform {
namespace {

// A key without a character has 0 in the low byte: scan code 0x3B gives 0x3B00.
constexpr uint16_t Extended(uint8_t scan) { return static_cast<uint16_t>(scan << 8); }

// Several library codes may share one word, as KEY_HOME, KEY_FIND and KEY_A1 do, but a code needs
// a single row, since the lookup stops at the first match. Backspace and Enter carry their
// characters, 8 and 13, in the low byte.
constexpr CursesKeyRow kRows[] = {
    {KEY_F(1), Extended(scan::kF1)},
    {KEY_F(2), Extended(scan::kF1 + 1)},
    {KEY_F(3), Extended(scan::kF1 + 2)},
    {KEY_F(4), Extended(scan::kF1 + 3)},
    {KEY_F(5), Extended(scan::kF1 + 4)},
    {KEY_F(6), Extended(scan::kF1 + 5)},
    {KEY_F(7), Extended(scan::kF1 + 6)},
    {KEY_F(8), Extended(scan::kF1 + 7)},
    {KEY_F(9), Extended(scan::kF1 + 8)},
    {KEY_F(10), Extended(scan::kF10)},
    {KEY_F(11), Extended(scan::kF11)},
    {KEY_F(12), Extended(scan::kF12)},
    {KEY_UP, Extended(scan::kUp)},
    {KEY_DOWN, Extended(scan::kDown)},
    {KEY_LEFT, Extended(scan::kLeft)},
    {KEY_RIGHT, Extended(scan::kRight)},
    {KEY_HOME, Extended(scan::kHome)},
    {KEY_FIND, Extended(scan::kHome)},
    {KEY_A1, Extended(scan::kHome)},
    {KEY_END, Extended(scan::kEnd)},
    {KEY_SELECT, Extended(scan::kEnd)},
    {KEY_C1, Extended(scan::kEnd)},
    {KEY_PPAGE, Extended(scan::kPgUp)},
    {KEY_A3, Extended(scan::kPgUp)},
    {KEY_NPAGE, Extended(scan::kPgDn)},
    {KEY_C3, Extended(scan::kPgDn)},
    {KEY_B2, Extended(scan::kPad5)},
    {KEY_IC, Extended(scan::kIns)},
    {KEY_DC, Extended(scan::kDel)},
    {KEY_BTAB, Extended(scan::kTab)},
    {KEY_BACKSPACE, static_cast<uint16_t>(scan::kBackspace << 8 | 8)},
    {KEY_ENTER, static_cast<uint16_t>(scan::kEnter << 8 | 13)},
};
// The rows for F2 to F9 count up from kF1, which fits only if F1 to F10 have consecutive scan
// codes.
static_assert(scan::kF1 + 9 == scan::kF10);

}  // namespace

// The span views the constant table, so it stays valid for the whole run.
std::span<const CursesKeyRow> CursesKeyTable() { return kRows; }

// Searches the rows in order; on an empty result the terminal host queues no key.
std::optional<uint16_t> CursesKeyWord(int key) {
  for (const CursesKeyRow& row : kRows)
    if (row.key == key) return row.word;
  return std::nullopt;
}

}  // namespace platform
