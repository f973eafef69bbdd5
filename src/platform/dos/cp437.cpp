/*
 * Converts between code page 437 bytes and UTF-8. Going out, a byte indexes the glyph table and
 * AppendUtf8 encodes the code point found there. Coming in, DecodeUtf8 takes one character at a
 * time and returns the length by which the caller moves on, 0 for bytes it refuses; Utf8ToCp437
 * then looks the character up in a sorted reverse table of the codes 80h-FFh and falls back to
 * transliteration. That reverse table is built on first use and kept for later calls.
 */
#include "platform/dos/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/dos/unicode.h"

namespace platform {

// 00h is the null character, but the screen shows it as a blank cell, so it
// maps to a space; 01h-1Fh and 7Fh are the PC's symbols, not control codes.
const char32_t kCp437ToUnicode[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00h
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08h
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10h
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18h
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20h
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28h
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30h
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38h
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40h
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48h
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50h
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58h
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60h
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68h
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70h
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78h
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80h
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88h
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90h
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98h
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0h
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8h
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0h
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8h
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0h
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8h
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0h
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8h
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0h
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8h
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0h
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8h
};

// The lead byte holds the length and the top bits, each byte after it six more bits under 80h:
// U+2551 becomes E2 95 91. The code point is not checked, so a surrogate would be encoded as it
// stands.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string Cp437ToUtf8(uint8_t code) {
  std::string out;
  AppendUtf8(out, kCp437ToUnicode[code]);
  return out;
}

std::string Cp437ForMessage(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : text) {
    auto c = static_cast<uint8_t>(ch);
    // Control codes are caught before the glyph table, which would turn them into symbols: 1Bh
    // comes out as \x1B, not as the arrow U+2190.
    if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else if (c < 0x80) {
      out += ch;
    } else {
      out += Cp437ToUtf8(c);
    }
  }
  return out;
}

// at must be below text.size(), as the lead byte is read without a check.
std::pair<char32_t, std::size_t> DecodeUtf8(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
  uint8_t lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  // 80h-BFh are continuation bytes and get length 0. The size is tested before the loop below, so
  // that it reads no byte past the end.
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || at + length > text.size()) return {0, 0};
  // Drops the length bits of the lead byte: the mask is 1Fh, 0Fh or 07h for 2, 3 or 4 bytes.
  char32_t c = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return {0, 0};
    c = c << 6 | (byte(at + i) & 0x3F);
  }
  // The least code point that needs each length, by which overlong forms are refused: C0 AF
  // decodes to 2Fh, below 80h.
  constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {0, 0};
  return {c, length};
}

namespace {

// The codes 80h-FFh by their code points, for a search.
using Upper = std::array<std::pair<char32_t, uint8_t>, 128>;

Upper UpperCodes() {
  Upper codes;
  for (int code = 0x80; code <= 0xFF; ++code)
    codes[code - 0x80] = {kCp437ToUnicode[code], static_cast<uint8_t>(code)};
  std::sort(codes.begin(), codes.end());
  return codes;
}

// The code 80h-FFh whose glyph c is; 0 when there is none.
uint8_t UpperCodeOf(char32_t c) {
  static const Upper codes = UpperCodes();
  // Code 0 sorts before every code held, so the search lands on the pair for c itself when there
  // is one. 0 can mean none because the codes held start at 80h.
  auto found = std::lower_bound(codes.begin(), codes.end(), std::pair<char32_t, uint8_t>{c, 0});
  return found != codes.end() && found->first == c ? found->second : 0;
}

// The transliteration of a character, without the control bytes it may hold.
void AppendTransliterated(std::string& out, Cp437Transliteration& translit,
                          std::string_view character) {
  for (char b : translit.Of(character)) {
    auto code = static_cast<uint8_t>(b);
    out += code < 0x20 || code == 0x7F ? '?' : b;
  }
}

}  // namespace

bool IsUtf8Text(std::string_view text) {
  bool beyondAscii = false;
  for (std::size_t at = 0; at < text.size();) {
    auto [c, length] = DecodeUtf8(text, at);
    if (length == 0) return false;
    // One character of 80h or more is enough; empty or pure ASCII text gives false.
    beyondAscii |= c >= 0x80;
    at += length;
  }
  return beyondAscii;
}

std::string Utf8ToCp437(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::string out;
  out.reserve(text.size());
  Cp437Transliteration translit;
  for (std::size_t at = 0; at < text.size();) {
    auto [c, length] = DecodeUtf8(text, at);
    // The length is tested first: refused bytes also give c as 0, which the next branch would
    // append as a null character.
    if (length == 0)
      out += '?';
    else if (c < 0x80)
      out += static_cast<char>(c);
    else if (uint8_t upper = UpperCodeOf(c))
      out += static_cast<char>(upper);
    else
      AppendTransliterated(out, translit, text.substr(at, length));
    at += length ? length : 1;
  }
  return out;
}

}  // namespace platform
