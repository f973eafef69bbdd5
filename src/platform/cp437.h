// Code page 437: the Unicode glyph of every one of its 256 codes.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

extern const char32_t kCp437ToUnicode[256];
// The glyph of a code as UTF-8.
std::string Cp437ToUtf8(uint8_t code);

}  // namespace platform
