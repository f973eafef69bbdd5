// Plain data types shared by the whole program: the length-prefixed strings and
// little-endian integers of the PC's record layouts.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// A string of at most 255 characters of code page 437 text. In memory every
// string is a std::string; the places that cut at a capacity do it with Cut().
using ShortString = std::string;

inline ShortString Cut(std::string_view s, std::size_t capacity = 255) {
  return ShortString(s.substr(0, std::min(s.size(), capacity)));
}

// A string[N] as stored in a record: a length byte and N bytes of room. Bytes
// past the length are carried as they are; a length byte above N is read as N,
// so nothing is ever read outside the field's room.
template <std::size_t N>
struct PString {
  static_assert(N >= 1 && N <= 255);
  uint8_t len;
  char text[N];

  std::size_t size() const { return std::min<std::size_t>(len, N); }
  ShortString str() const { return ShortString(text, size()); }
  std::string_view view() const { return {text, size()}; }
  void assign(std::string_view s) {
    std::size_t n = std::min(s.size(), N);
    std::memcpy(text, s.data(), n);
    len = static_cast<uint8_t>(n);
  }
};

// Unsigned 16-bit little-endian integer at any offset of a record.
struct LE16 {
  uint8_t b[2];
  uint16_t get() const { return static_cast<uint16_t>(b[0] | (b[1] << 8)); }
  void set(uint16_t v) {
    b[0] = static_cast<uint8_t>(v & 0xFF);
    b[1] = static_cast<uint8_t>(v >> 8);
  }
};

static_assert(sizeof(PString<40>) == 41);
static_assert(sizeof(LE16) == 2);
