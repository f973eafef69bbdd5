// The PC's text video memory: the page the screens write and the terminal
// shows. The BIOS video services are in videobios.h.
#pragma once

#include <cstdint>

namespace platform {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr int kPageBytes = kColumns * kRows * 2;

// One 80 x 25 text page: at offset (row-1)*160 + (col-1)*2 the code page 437
// character, at the next byte its attribute.
extern uint8_t VideoMemory[kPageBytes];

}  // namespace platform
