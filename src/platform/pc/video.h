// The PC's text video memory: the page the screens write and the terminal
// shows. The BIOS video services are in videobios.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr int kPageBytes = kColumns * kRows * 2;

// One 80 x 25 text page: at offset (row-1)*160 + (col-1)*2 the code page 437
// character, at the next byte its attribute.
extern uint8_t VideoMemory[kPageBytes];

// Stores count characters of text in one attribute from the cell at offset
// (its character's byte) on, in memory order: character and attribute as one
// little-endian word per cell, a loop the compiler turns into vector stores.
inline void StoreCells(std::size_t offset, const char* text, std::size_t count, uint8_t attribute) {
  uint8_t* page = VideoMemory + offset;
  for (std::size_t i = 0; i < count; ++i) {
    uint16_t word = static_cast<uint16_t>(static_cast<uint8_t>(text[i]) | attribute << 8);
    std::memcpy(page + i * 2, &word, 2);
  }
}

}  // namespace platform
