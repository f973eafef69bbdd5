/*
 * Turns a PC attribute byte into curses attributes and a colour pair, which is made on first use
 * and then kept in a table; without colours only blink, bold and reverse remain.
 */
#include "platform/pc/termcolours.h"

namespace platform {
namespace {

// PC colour order to curses colours.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

}  // namespace

void TermColours::SetUp() {
  if (!has_colors()) return;
  start_color();
  colour_ = true;
  bright16_ = COLORS >= 16;
  // -1 marks a pair not made yet, since 0 is the library's default pair.
  for (auto& row : pairs_)
    for (short& p : row) p = -1;
}

short TermColours::PairFor(int fg, int bg) {
  short& pair = pairs_[fg][bg];
  if (pair >= 0) return pair;
  if (nextPair_ < COLOR_PAIRS) {
    // Bright red, 12, becomes 8 + COLOR_RED = 9.
    short colour = fg < 8 ? kCursesColour[fg] : static_cast<short>(8 + kCursesColour[fg - 8]);
    init_pair(nextPair_, colour, kCursesColour[bg]);
    pair = nextPair_++;
    return pair;
  }
  // Out of pairs: the first one made for this background will do.
  for (auto& row : pairs_)
    if (row[bg] >= 0) return row[bg];
  return 0;
}

void TermColours::CellStyle(uint8_t attr, attr_t& attrs, short& pair) {
  int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  attrs = (attr & 0x80) ? A_BLINK : A_NORMAL;
  pair = 0;
  // Bold stands in for brightness here: 1Eh has foreground 14, which becomes bold and 6.
  if (fg >= 8 && !bright16_) {
    attrs |= A_BOLD;
    fg -= 8;
  }
  if (!colour_) {
    if (bg != 0) attrs |= A_REVERSE;
    return;
  }
  pair = PairFor(fg, bg);
}

}  // namespace platform
