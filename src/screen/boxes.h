// Boxes and text placement, all ending in FastWrite.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/types.h"

uint8_t MakeAttr(uint8_t foreground, uint8_t background);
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
