// Names folded to lower case eight bytes at a time, in words zero-padded at
// the end, and hashed: one is looked up for every file of every list, so the
// short steps are inline.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace dos {

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

// The most words a name (at most 255 bytes) folds into.
constexpr std::size_t kMaxNameWords = (255 + 7) / 8;

// The word with its letters A to Z in lower case, every other byte as it is.
inline uint64_t FoldWord(uint64_t w) {
  uint64_t low7 = w & ~kHighs;
  uint64_t atLeastA = low7 + (0x80 - 'A') * kOnes;
  uint64_t aboveZ = low7 + (0x80 - 'Z' - 1) * kOnes;
  return w | (((atLeastA ^ aboveZ) & ~w & kHighs) >> 2);
}

inline uint64_t Load8(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

inline uint64_t Load4(const char* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}

// The n bytes at p (n at most 8) in a word, zero-padded, read without going
// past them.
inline uint64_t LoadShort(const char* p, std::size_t n) {
  if (n >= 4) return Load4(p) | Load4(p + n - 4) << (8 * (n - 4));
  if (n == 0) return 0;
  return uint64_t{static_cast<uint8_t>(p[0])} |
         uint64_t{static_cast<uint8_t>(p[n / 2])} << (8 * (n / 2)) |
         uint64_t{static_cast<uint8_t>(p[n - 1])} << (8 * (n - 1));
}

// The name (at most 16 bytes) in two zero-padded words as it is, read
// without a copy.
[[gnu::always_inline]] inline void LoadName(const char* p, std::size_t n, uint64_t& w0,
                                            uint64_t& w1) {
  if (n > 8) {
    w0 = Load8(p);
    w1 = Load8(p + n - 8) >> (8 * (16 - n));
  } else {
    w0 = LoadShort(p, n);
    w1 = 0;
  }
}

// The name (at most 16 bytes) lower-cased in two zero-padded words, read
// without a copy: nearly every name is one of these, and every search folds
// one, so it is put in place rather than called.
[[gnu::always_inline]] inline void FoldShort(const char* p, std::size_t n, uint64_t& w0,
                                             uint64_t& w1) {
  LoadName(p, n, w0, w1);
  w0 = FoldWord(w0);
  w1 = FoldWord(w1);
}

// Lower-cases name (at most 255 bytes) into zero-padded words (at least
// two). Searching needs no more: a name that holds a byte no directory entry
// holds (a separator, a NUL) or that begins with "." matches none of them.
void FoldName(std::string_view name, uint64_t* words);

// A name is hashed with bit 5 set in each byte of its words: a letter's
// capital and small one hash alike, so that a name is hashed as it is and
// folded only when an entry of its hash and length is there to compare.
inline uint64_t Blur(uint64_t w) { return w | 0x2020202020202020ull; }

inline uint64_t HashStart(std::size_t n) { return n * 0x9E3779B97F4A7C15ull; }

inline uint64_t HashWord(uint64_t h, uint64_t w) {
  h = (h ^ Blur(w)) * 0xFF51AFD7ED558CCDull;
  return h ^ (h >> 32);
}

inline uint32_t HashEnd(uint64_t h) { return static_cast<uint32_t>(h ^ (h >> 29)); }

// The hash of a name of n bytes, in words folded or not.
inline uint32_t Hash(const uint64_t* words, std::size_t n) {
  uint64_t h = HashStart(n);
  for (std::size_t i = 0; i < (n + 7) / 8; ++i) h = HashWord(h, words[i]);
  return HashEnd(h);
}

// Whether two texts are the same, without a library call for short ones.
inline bool SameText(std::string_view a, std::string_view b) {
  std::size_t n = a.size();
  if (n != b.size()) return false;
  if (n >= 8 && n <= 16)
    return ((Load8(a.data()) ^ Load8(b.data())) |
            (Load8(a.data() + n - 8) ^ Load8(b.data() + n - 8))) == 0;
  return std::memcmp(a.data(), b.data(), n) == 0;
}

}  // namespace dos
