/*
 * Pads, trims and upper-cases ShortStrings on copies of the argument, and sets the console's
 * colours by rebuilding its attribute byte.
 */
#include "screen/strings.h"

#include "platform/pc/console.h"

ShortString UpperCase(ShortString text) {
  // Only ASCII letters change; accented ones of the code page stay.
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  }
  return text;
}

// Text already at or over the width comes back whole, not shortened to it.
ShortString PadLeft(int16_t width, ShortString text) {
  if (width <= static_cast<int>(text.size())) return text;
  return Cut(ShortString(width - text.size(), ' ') + text);
}

ShortString PadRight(int16_t width, ShortString text) {
  if (width <= static_cast<int>(text.size())) return text;
  return Cut(text + ShortString(width - text.size(), ' '));
}

ShortString TrimLeft(ShortString text) {
  std::size_t first = text.find_first_not_of(' ');
  return first == ShortString::npos ? ShortString() : text.substr(first);
}

ShortString TrimRight(ShortString text) {
  std::size_t last = text.find_last_not_of(' ');
  return last == ShortString::npos ? ShortString() : text.substr(0, last + 1);
}

void SetColours(uint8_t foreground, uint8_t background) {
  uint8_t attr = platform::Console.attr;
  // Foreground 30 (0x1E) becomes 0x8E, bit 7 being the blink; with background 4 the attribute ends
  // as 0xCE.
  if (foreground & 0xF0) foreground = static_cast<uint8_t>((foreground & 0x0F) | 0x80);
  attr = static_cast<uint8_t>((attr & 0x70) | foreground);
  attr = static_cast<uint8_t>((attr & 0x8F) | ((background & 0x07) << 4));
  platform::TextAttr(attr);
}
