// Direct writes into text video memory, and the adapter detection that
// decides the page's segment and the CGA retrace wait.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos/types.h"

extern uint16_t VideoSegment;  // B000h in mode 7, else B800h
extern uint8_t AdapterKind;    // 0 mono, 1 CGA, 2 EGA, 3 MCGA, 4 VGA
extern bool WaitRetrace;       // true exactly on a CGA

uint8_t DetectAdapter();
// Stores text at (column, row) in one attribute; a text past column 80 goes on
// at column 1 of the next row; cells outside the page are dropped.
void FastWrite(uint8_t column, uint8_t row, uint8_t attribute, std::string_view text);
