// The one-line field editor of the setup screens: edits a text in a field of
// `width` cells at (column, row) on the page, in the colours foreground on
// background.
//
// Keys: Left, Right, Home and End move the cursor; Ins toggles insert and
// overwrite mode (starting from the keyboard's Insert state); Del and
// Backspace delete; Enter takes the edited text (result 0); Escape leaves the
// text as it was (result 1), or, once something was edited, first restores
// the field to the caller's text. The first character typed into an unedited
// field replaces its whole text. Every other key is ignored.
//
// The caller's text changes only on Enter and never gets longer than the
// field. The caller sets the console window to the whole screen and shows or
// hides the cursor; the editor only moves it.
#pragma once

#include <cstdint>

#include "platform/dos/types.h"

// Characters 21h..7Eh: printable ASCII without the space.
void EditWord(uint8_t column, uint8_t row, uint8_t width, uint8_t foreground, uint8_t background,
              ShortString& text, uint16_t& result);
// Characters 20h..7Eh: printable ASCII.
void EditText(uint8_t column, uint8_t row, uint8_t width, uint8_t foreground, uint8_t background,
              ShortString& text, uint16_t& result);
// The space and the digits 0..9.
void EditDigits(uint8_t column, uint8_t row, uint8_t width, uint8_t foreground, uint8_t background,
                ShortString& text, uint16_t& result);
