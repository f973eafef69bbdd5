// Code page 437: the Unicode glyph of every one of its 256 codes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

extern const char32_t kCp437ToUnicode[256];
// The glyph of a code as UTF-8.
std::string Cp437ToUtf8(uint8_t code);
// Text from the BBS's files made safe for a message on stderr: control bytes
// as \xNN, so that no name can move the cursor or send an escape sequence;
// the other bytes as their glyphs in UTF-8.
std::string Cp437ForMessage(std::string_view text);

// Whether text is valid UTF-8 and holds at least one character that is not
// ASCII: text written on this machine rather than in code page 437.
bool IsUtf8Text(std::string_view text);
// UTF-8 text (IsUtf8Text) in code page 437: ASCII as it is, a character whose
// code is 80h-FFh as that byte, every other character (also the glyphs that
// the codes 01h-1Fh and 7Fh show) as '?', so that no control byte comes of
// it; a byte-order mark at the start is dropped.
std::string Utf8ToCp437(std::string_view text);

}  // namespace platform
