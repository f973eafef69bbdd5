// Boxes and text placement, all ending in FastWrite.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/dos/types.h"

uint8_t MakeAttr(uint8_t foreground, uint8_t background);
// RepeatChar's text without a string of its own: count times the character,
// in room of the most characters it gives (a count of 0 or past 80 gives one).
struct Repeated {
  Repeated(uint8_t count, char character) {
    if (count < 1 || count > sizeof text) count = 1;
    std::memset(text, character, count);
    size = count;
  }
  std::string_view view() const { return {text, size}; }
  char text[80];
  std::size_t size;
};
ShortString RepeatChar(uint8_t count, char character);
void ClearRect(int16_t left, int16_t top, int16_t right, int16_t bottom, uint8_t foreground,
               uint8_t background);
void DrawFrame(int16_t left, int16_t top, int16_t right, int16_t bottom, uint8_t foreground,
               uint8_t background, uint16_t style);
void DrawBox(int16_t left, int16_t top, int16_t right, int16_t bottom, uint8_t foreground,
             uint8_t background, uint16_t style);
void WriteAt(uint8_t column, uint8_t row, uint8_t foreground, uint8_t background,
             std::string_view text);
void WriteCentred(uint8_t row, uint8_t foreground, uint8_t background, std::string_view text);

// The panel a list run writes its progress into: a box below the title and
// the window inside it, cleared.
void ShowListPanel();
