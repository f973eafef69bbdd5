/*
 * Builds the tail of an ANSI text in one string: SauceTail appends the fields one after another,
 * so their order and widths alone fix the layout. PutPadded and PutLittleEndian always add exactly
 * the width asked for.
 */
#include "lists/sauce.h"

#include <algorithm>

namespace {

constexpr std::size_t kRecordSize = 128;

// Cutting to width first keeps width - text.size() from wrapping below zero.
void PutPadded(std::string& out, std::string_view text, std::size_t width, char pad = ' ') {
  text = text.substr(0, width);
  out += text;
  out.append(width - text.size(), pad);
}

// Lowest byte first: 80 in two bytes becomes 50h 00h.
void PutLittleEndian(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

}  // namespace

std::string SauceTail(const SauceInfo& info) {
  std::string out = "\x1A";
  out += "SAUCE00";
  PutPadded(out, info.title, 35);
  PutPadded(out, info.author, 20);
  PutPadded(out, info.group, 20);
  out.append(info.date, sizeof info.date);
  // Without the cap a larger size would keep only its low 32 bits: 4 GiB + 1 would read as 1.
  PutLittleEndian(out, std::min<uint64_t>(info.fileSize, UINT32_MAX), 4);
  out += '\x01';                                                   // DataType: character
  out += '\x01';                                                   // FileType: ANSi
  PutLittleEndian(out, 80, 2);                                     // TInfo1: columns
  PutLittleEndian(out, std::min<uint64_t>(info.lines, 65535), 2);  // TInfo2: lines
  PutLittleEndian(out, 0, 2);                                      // TInfo3
  PutLittleEndian(out, 0, 2);                                      // TInfo4
  out += '\0';                                                     // Comments: none
  out += '\0';                                                     // TFlags
  PutPadded(out, "IBM VGA", 22, '\0');                             // TInfoS: the font
  return out;
}

// The widths in the order written, without the end-of-file byte; a field resized above needs its
// term changed here.
static_assert(kRecordSize == 5 + 2 + 35 + 20 + 20 + 8 + 4 + 1 + 1 + 2 * 4 + 1 + 1 + 22);
