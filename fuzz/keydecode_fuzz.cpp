// The terminal's key decoder on any characters: each decoding keeps its
// promises (never more taken than given, needing more only while more may
// come and then taking nothing, no more key words than characters taken),
// and the input decoded whole gives the keys that it gives when read a
// character at a time, as the terminal host reads it.
//
// Input: a byte of flags (bit 0: the first decoding is complete; bit 1: the
// characters are three bytes each, little-endian, up to 1FFFFFh, rather
// than one byte each); the rest is the characters.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz.h"
#include "platform/pc/keydecode.h"

namespace {

using platform::DecodedKey;
using Words = std::vector<uint16_t>;

DecodedKey Decode(std::u32string_view input, bool complete) {
  DecodedKey key = platform::DecodeKey(input, complete);
  if (key.used > input.size()) __builtin_trap();
  if (key.needMore && (complete || key.used != 0 || !key.words.empty())) __builtin_trap();
  if (key.words.size() > key.used) __builtin_trap();
  if (!key.needMore && !input.empty() && key.used == 0) __builtin_trap();
  return key;
}

Words DecodeAll(std::u32string_view input) {
  Words words;
  while (!input.empty()) {
    DecodedKey key = Decode(input, true);
    words.insert(words.end(), key.words.begin(), key.words.end());
    input.remove_prefix(key.used);
  }
  return words;
}

// A character, then one more each time the decoder needs more; at the end of
// the input the wait for more runs out. What is read is taken whole.
Words DecodeAsRead(std::u32string_view input) {
  Words words;
  std::size_t next = 0;
  while (next < input.size()) {
    std::u32string read(1, input[next++]);
    DecodedKey key = Decode(read, false);
    while (key.needMore) {
      bool more = next < input.size();
      if (more) read += input[next++];
      key = Decode(read, !more);
    }
    if (key.used != read.size()) __builtin_trap();
    words.insert(words.end(), key.words.begin(), key.words.end());
  }
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  uint8_t flags = in.Byte();
  std::u32string input;
  while (!in.AtEnd()) {
    if (flags & 0x02) {
      char32_t low = in.Word();
      input += (low | static_cast<char32_t>(in.Byte()) << 16) & 0x1FFFFF;
    } else {
      input += in.Byte();
    }
  }
  Decode(input, flags & 0x01);
  if (DecodeAll(input) != DecodeAsRead(input)) __builtin_trap();
  return 0;
}
