// Code page 437: the Unicode glyph of every one of its 256 codes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

extern const char32_t kCp437ToUnicode[256];
// The glyph of a code as UTF-8.
std::string Cp437ToUtf8(uint8_t code);
// Appends the UTF-8 bytes of the code point c.
void AppendUtf8(std::string& out, char32_t c);
// The code point of the UTF-8 character at text[at], and its length; length
// 0 when the bytes there are no valid character (a stray continuation byte,
// one cut short, an overlong form, a surrogate, past U+10FFFF).
std::pair<char32_t, std::size_t> DecodeUtf8(std::string_view text, std::size_t at);
// Text from the BBS's files made safe for a message on stderr: control bytes
// as \xNN, so that no name can move the cursor or send an escape sequence;
// the other bytes as their glyphs in UTF-8.
std::string Cp437ForMessage(std::string_view text);

// Whether text is valid UTF-8 and holds at least one character that is not
// ASCII: text written on this machine rather than in code page 437.
bool IsUtf8Text(std::string_view text);
// UTF-8 text (IsUtf8Text) in code page 437: ASCII as it is, a character whose
// code is 80h-FFh as that byte, every other character (also the glyphs that
// the codes 01h-1Fh and 7Fh show) as the C library's transliteration gives
// it (Cp437Transliteration: "\u2014" as "--", "\u20AC" as "EUR") or else '?',
// its control bytes as '?', so that no control byte comes of it; bytes that
// are no UTF-8 as '?'; a byte-order mark at the start is dropped.
std::string Utf8ToCp437(std::string_view text);

}  // namespace platform
