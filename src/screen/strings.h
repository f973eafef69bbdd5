// String and colour helpers.
#pragma once

#include <cstdint>

#include "platform/dos/types.h"

ShortString UpperCase(ShortString text);
ShortString PadLeft(int16_t width, ShortString text);
ShortString PadRight(int16_t width, ShortString text);
ShortString TrimLeft(ShortString text);
ShortString TrimRight(ShortString text);
// Sets the console's text colours (foreground first; a foreground above 15
// blinks; backgrounds 8..15 act as 0..7).
void SetColours(uint8_t foreground, uint8_t background);
