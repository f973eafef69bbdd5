// Sixteen codes of a text at once, compared lane by lane (the compiler's
// vector extension: SSE2 on x86-64, NEON on ARM, plain words elsewhere).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

using Codes = unsigned char __attribute__((vector_size(16)));
using Lanes = signed char __attribute__((vector_size(16)));

inline Codes Load16(const unsigned char* at) {
  Codes v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

// The place of the first flagged lane (all bits set); 16 when none.
inline unsigned FirstFlag(Lanes flags) {
  uint64_t half[2];
  std::memcpy(half, &flags, sizeof half);
  for (unsigned h = 0; h < 2; ++h) {
    if (uint64_t w = half[h]) {
      int bit =
          std::endian::native == std::endian::little ? std::countr_zero(w) : std::countl_zero(w);
      return h * 8 + static_cast<unsigned>(bit) / 8;
    }
  }
  return 16;
}

// Whether any lane is flagged.
inline bool AnyFlag(Lanes flags) {
  uint64_t half[2];
  std::memcpy(half, &flags, sizeof half);
  return (half[0] | half[1]) != 0;
}
