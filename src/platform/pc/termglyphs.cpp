#include "platform/pc/termglyphs.h"

#include <cwchar>

#include "platform/dos/cp437.h"

namespace platform {
namespace {

// Without UTF-8: the nearest ASCII character of every code (20h..7Eh are
// themselves), and for line, block and a few other characters the letter of
// the terminal's alternate character set.
constexpr char kAsciiLow[] = " oo*****?o?????*><|!PS-|^v><L-^v";
constexpr char kAsciiHigh[] =
    "CueaaaaceeeiiiAA"     // 80h
    "EaAooouuyOUcLYPf"     // 90h
    "aiounNao\?--\?\?!<>"  // A0h
    "################"     // B0h..DFh: drawn through the alternate set
    "################"
    "################"
    "aBGpSsutFOOd8fen"   // E0h
    "=+><()/~o..vn2# ";  // F0h
// B0h..DFh: shades, single and double lines (as single ones) and blocks.
constexpr char kAcsBoxes[] = "aaaxuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl00000";
static_assert(sizeof kAsciiLow == 33 && sizeof kAsciiHigh == 129 && sizeof kAcsBoxes == 49);

}  // namespace

char AcsLetter(uint8_t code) {
  if (code >= 0xB0 && code <= 0xDF) return kAcsBoxes[code - 0xB0];
  switch (code) {
    case 0x04:
      return '`';  // diamond
    case 0x07:
    case 0xF9:
      return '~';  // bullet
    case 0x9C:
      return '}';  // pound sign
    case 0xE3:
      return '{';  // pi
    case 0xF1:
      return 'g';  // plus-minus
    case 0xF2:
      return 'z';  // greater or equal
    case 0xF3:
      return 'y';  // less or equal
    case 0xF8:
      return 'f';  // degree
    default:
      return 0;
  }
}

char AsciiFallback(uint8_t code) {
  if (code < 0x20) return kAsciiLow[code];
  if (code < 0x7F) return static_cast<char>(code);
  if (code == 0x7F) return '?';
  return kAsciiHigh[code - 0x80];
}

chtype NarrowGlyph(uint8_t code) {
  char acs = AcsLetter(code);
  if (acs) return NCURSES_ACS(acs);
  return static_cast<chtype>(static_cast<unsigned char>(AsciiFallback(code)));
}

wchar_t WideGlyph(uint8_t code) {
  char32_t u = kCp437ToUnicode[code];
  bool control = u < 0x20 || (u >= 0x7F && u < 0xA0);
  if (control || wcwidth(static_cast<wchar_t>(u)) != 1) {
    return static_cast<wchar_t>(static_cast<unsigned char>(AsciiFallback(code)));
  }
  return static_cast<wchar_t>(u);
}

}  // namespace platform
