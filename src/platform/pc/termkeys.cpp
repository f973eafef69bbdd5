// The table of the library's function keys: the F keys, the cursor and
// editing keys, the keypad's corners and middle (A1..C3), Shift+Tab,
// Backspace and Enter. The cursor and editing keys with Shift, Ctrl or Alt
// are the same keys: the library gives them as the Shift codes of the
// standard set (KEY_SLEFT), or, where the description names them (kLFT5 of
// xterm's and tmux's descriptions), as codes of their own that only their
// names tell apart. The PC's own words for Ctrl and an arrow (Ctrl+Left's
// scan code 73h) would read as letters (s) on the screens.
#include "platform/pc/termkeys.h"

#include <curses.h>

#include <cstring>

#include "platform/pc/keyboard.h"

namespace platform {
namespace {

constexpr uint16_t Extended(uint8_t scan) { return static_cast<uint16_t>(scan << 8); }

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
    {KEY_UP, Extended(scan::kUp), "kUP"},
    {KEY_DOWN, Extended(scan::kDown), "kDN"},
    {KEY_LEFT, Extended(scan::kLeft), "kLFT"},
    {KEY_RIGHT, Extended(scan::kRight), "kRIT"},
    {KEY_HOME, Extended(scan::kHome), "kHOM"},
    {KEY_FIND, Extended(scan::kHome)},
    {KEY_A1, Extended(scan::kHome)},
    {KEY_END, Extended(scan::kEnd), "kEND"},
    {KEY_SELECT, Extended(scan::kEnd)},
    {KEY_C1, Extended(scan::kEnd)},
    {KEY_PPAGE, Extended(scan::kPgUp), "kPRV"},
    {KEY_A3, Extended(scan::kPgUp)},
    {KEY_NPAGE, Extended(scan::kPgDn), "kNXT"},
    {KEY_C3, Extended(scan::kPgDn)},
    {KEY_B2, Extended(scan::kPad5)},
    {KEY_IC, Extended(scan::kIns), "kIC"},
    {KEY_DC, Extended(scan::kDel), "kDC"},
    {KEY_SR, Extended(scan::kUp)},
    {KEY_SF, Extended(scan::kDown)},
    {KEY_SLEFT, Extended(scan::kLeft)},
    {KEY_SRIGHT, Extended(scan::kRight)},
    {KEY_SHOME, Extended(scan::kHome)},
    {KEY_SEND, Extended(scan::kEnd)},
    {KEY_SPREVIOUS, Extended(scan::kPgUp)},
    {KEY_SNEXT, Extended(scan::kPgDn)},
    {KEY_SIC, Extended(scan::kIns)},
    {KEY_SDC, Extended(scan::kDel)},
    {KEY_BTAB, Extended(scan::kTab)},
    {KEY_BACKSPACE, static_cast<uint16_t>(scan::kBackspace << 8 | 8)},
    {KEY_ENTER, static_cast<uint16_t>(scan::kEnter << 8 | 13)},
};
static_assert(scan::kF1 + 9 == scan::kF10);

}  // namespace

std::span<const CursesKeyRow> CursesKeyTable() { return kRows; }

std::optional<uint16_t> CursesKeyWord(int key) {
  for (const CursesKeyRow& row : kRows)
    if (row.key == key) return row.word;
  const char* name = keyname(key);
  return name ? NamedKeyWord(name) : std::nullopt;
}

std::optional<uint16_t> NamedKeyWord(std::string_view name) {
  for (const CursesKeyRow& row : kRows) {
    if (!row.modified || !name.starts_with(row.modified)) continue;
    std::string_view rest = name.substr(std::strlen(row.modified));
    if (rest.find_first_not_of("0123456789") == std::string_view::npos) return row.word;
  }
  return std::nullopt;
}

}  // namespace platform
