// The glyphs of the code page 437 characters on a terminal: as wide
// characters in a UTF-8 locale, and otherwise as the terminal's alternate
// character set or the nearest ASCII character.
#pragma once

#include <curses.h>

#include <cstdint>

namespace platform {

// The nearest ASCII character of a code (20h..7Eh are themselves).
char AsciiFallback(uint8_t code);

// The letter of the alternate character set that draws a code (lines,
// blocks and a few others), or 0 for none.
char AcsLetter(uint8_t code);

// The glyph of a code without UTF-8: from the alternate set where it has
// one, else ASCII. Only once the library has started the screen.
chtype NarrowGlyph(uint8_t code);

// The glyph of a code as one narrow wide character; never a control code.
wchar_t WideGlyph(uint8_t code);

}  // namespace platform
