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

}  // namespace platform
