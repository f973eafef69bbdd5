// The Config settings screen: the eleven settings of the configuration
// record, edited in memory.
#pragma once

#include <cstdint>

#include "platform/types.h"

// Returns when Esc is pressed outside the border-style picker.
void ConfigScreen();
// Runs the field editor for a text setting on its row (kind 3: spaces
// allowed, any other kind: a name without spaces), normalises the text,
// shows it and returns it.
ShortString EditName(uint8_t row, uint8_t kind, ShortString current);
// The sample of a border style at column 32 of row 20, light grey on black
// when active, black on green when not.
void ShowBorderSample(bool active, uint8_t style);
// The value of a Days recent text in 16 bits (0 for anything that is not a
// number).
uint16_t DaysRecentValue(const ShortString& text);
