// The Config settings screen: the eleven settings of the configuration
// record, edited in memory.
#pragma once

#include <cstdint>

#include "platform/dos/types.h"

// Returns when Esc is pressed outside the border-style picker.
void ConfigScreen();
// The kinds of text setting that EditName edits: the archive command, which
// may hold spaces and keeps its case, and (any other value) a file name,
// which may not and gets its capitals.
enum NameKind : uint8_t { kFileName = 1, kCommandText = 3 };
// Runs the field editor for a text setting on its row, normalises the text
// for its kind, shows it and returns it.
ShortString EditName(uint8_t row, NameKind kind, ShortString current);
// The sample of a border style at column 32 of row 20, light grey on black
// when active, black on green when not.
void ShowBorderSample(bool active, uint8_t style);
// The value of a Days recent text in 16 bits (0 for anything that is not a
// number).
uint16_t DaysRecentValue(const ShortString& text);
