// The PC's text attributes as the terminal's colour pairs and video
// attributes: pairs are made as cells need them, while the terminal has room.
#pragma once

#include <curses.h>

#include <cstdint>

namespace platform {

class TermColours {
 public:
  // Once the library has started the screen.
  void SetUp();
  // The video attributes and colour pair of a PC attribute byte.
  void CellStyle(uint8_t attr, attr_t& attrs, short& pair);

 private:
  short PairFor(int fg, int bg);

  bool colour_ = false;
  bool bright16_ = false;
  short pairs_[16][8] = {};
  short nextPair_ = 1;
};

}  // namespace platform
