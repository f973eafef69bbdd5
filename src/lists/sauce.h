// The SAUCE record that ends an ANSI text for the viewers of BBS callers: an
// end-of-file byte, then 128 bytes that name the text and its shape.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct SauceInfo {
  std::string_view title;   // code page 437; cut to 35 bytes
  std::string_view author;  // cut to 20
  std::string_view group;   // cut to 20
  char date[8];             // CCYYMMDD
  uint64_t fileSize = 0;    // of the text before the end-of-file byte
  uint64_t lines = 0;       // of the text
};

// The end-of-file byte 1Ah and the SAUCE 00 record of an ANSI text of 80
// columns in the PC's VGA font: 129 bytes. The strings are padded with
// spaces, the font name with zeros; the size and the line count are capped
// at what their fields hold.
std::string SauceTail(const SauceInfo& info);
