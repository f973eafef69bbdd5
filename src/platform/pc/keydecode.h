// What a terminal sends for a key, as the key words of the PC's BIOS (scan
// code << 8 | character code). Only the decoding: the terminal host reads the
// characters and decides how long to wait for the rest of a sequence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

// The bracketed paste's marks: the terminal sends its pasted text between
// "ESC [ 200 ~" and "ESC [ 201 ~".
enum class PasteMark { kNone, kStart, kEnd };

struct DecodedKey {
  size_t used = 0;              // characters taken from the start of the input
  bool needMore = false;        // the input may end inside a sequence: nothing taken
  std::vector<uint16_t> words;  // none for a sequence that stands for no key
  PasteMark paste = PasteMark::kNone;
};

// Decodes the key at the start of the input, characters as the terminal gives
// them (bytes, or Unicode characters in a UTF-8 locale). An Esc starts a key
// sequence or an Alt combination. Where the input could end inside one, the
// result needs more unless `complete` says that nothing more is coming (the
// wait for it has run out): then an Esc alone is the Esc key and an unfinished
// sequence stands for no key. Never takes a character more than the key has.
// A mouse report in the X10 form ("ESC [ M" and three characters), which
// the program never asks for, is taken whole and stands for no key.
DecodedKey DecodeKey(std::u32string_view input, bool complete);

// Decodes the next character of pasted text: a printable one is the key that
// types it; Esc and the control characters stand for no key, so that nothing
// pasted acts as a key but a typed character. The end mark is recognised
// (and waited for, as a sequence is, unless `complete`).
DecodedKey DecodePasted(std::u32string_view input, bool complete);

}  // namespace platform
