// The key decoder: what a terminal sends, to the PC's key words. Each input
// is decoded whole, and also as the terminal host reads it, a character at a
// time with the wait for more running out at the end; both must agree.
#include "platform/pc/keydecode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using platform::DecodedKey;
using platform::DecodeKey;
using Words = std::vector<uint16_t>;

std::string Shown(std::u32string_view input) {
  std::string text;
  for (char32_t c : input) {
    char hex[12];
    std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned>(c));
    text += hex;
  }
  return text;
}

// Every key of an input that has all come.
Words DecodeAll(std::u32string_view input) {
  Words words;
  while (!input.empty()) {
    DecodedKey key = DecodeKey(input, true);
    if (key.needMore || key.used == 0 || key.used > input.size() || key.words.size() > 2) {
      ADD_FAILURE() << "bad decoding of" << Shown(input);
      break;
    }
    words.insert(words.end(), key.words.begin(), key.words.end());
    input.remove_prefix(key.used);
  }
  return words;
}

// As the terminal host reads: a character, then one more each time the
// decoder asks for it; where the input ends, the wait for more runs out.
Words DecodeAsRead(std::u32string_view input) {
  Words words;
  size_t next = 0;
  while (next < input.size()) {
    std::u32string read(1, input[next++]);
    DecodedKey key = DecodeKey(read, false);
    while (key.needMore) {
      if (key.used != 0 || !key.words.empty()) ADD_FAILURE() << "took" << Shown(read);
      bool more = next < input.size();
      if (more) read += input[next++];
      key = DecodeKey(read, !more);
    }
    if (key.used != read.size()) {
      ADD_FAILURE() << "asked for more than it took:" << Shown(read);
      break;
    }
    words.insert(words.end(), key.words.begin(), key.words.end());
  }
  return words;
}

struct KeyCase {
  std::u32string input;
  Words words;
};

constexpr uint16_t kEsc = 0x011B;

const KeyCase kCases[] = {
    // Characters, with the scan codes of their keys.
    {U"a", {0x1E61}},
    {U"Q", {0x1051}},
    {U"5", {0x0635}},
    {U" ", {0x3920}},
    {U"@", {0x0340}},
    {U"~", {0x297E}},
    {U"ab", {0x1E61, 0x3062}},
    {U"\r", {0x1C0D}},
    {U"\n", {0x1C0A}},  // Ctrl+Enter
    {U"\t", {0x0F09}},
    {U"\b", {0x0E08}},
    {U"\177", {0x0E08}},
    {U"\003", {0x0000}},               // Ctrl+C, should it come as a character: Ctrl+Break
    {U"\001", {0x1E01}},               // Ctrl+A
    {U"\023", {0x1F13}},               // Ctrl+S
    {U"\021", {0x1011}},               // Ctrl+Q
    {U"\032", {0x2C1A}},               // Ctrl+Z
    {U"\034", {0x2B1C}},               // Ctrl+Backslash
    {std::u32string(1, 0), {0x2900}},  // Ctrl+Space
    // Beyond ASCII: the code page 437 code without a scan code, or nothing.
    {U"ß", {0x00E1}},
    {U"é", {0x0082}},
    {U"░", {0x00B0}},
    {U"€", {}},
    {U"☺", {}},
    // Esc alone, Esc and a letter or digit as Alt, Esc before another key.
    {U"\033", {kEsc}},
    {U"\033a", {0x1E00}},
    {U"\033A", {0x1E00}},
    {U"\033q", {0x1000}},
    {U"\033z", {0x2C00}},
    {U"\0331", {0x7800}},
    {U"\0339", {0x8000}},
    {U"\0330", {0x8100}},
    {U"\033\033", {kEsc, kEsc}},
    {U"\033\033a", {kEsc, kEsc, 0x1E61}},
    {U"\033-", {kEsc, 0x0C2D}},
    {U"\033\t", {kEsc, 0x0F09}},
    {U"\033\r", {kEsc, 0x1C0D}},
    {U"\033\003", {kEsc, 0x0000}},
    {U"\033ß", {kEsc, 0x00E1}},
    {U"\033€", {kEsc}},
    {U"a\033", {0x1E61, kEsc}},
    // Cursor keys, CSI and SS3.
    {U"\033[A", {0x4800}},
    {U"\033[B", {0x5000}},
    {U"\033[C", {0x4D00}},
    {U"\033[D", {0x4B00}},
    {U"\033[H", {0x4700}},
    {U"\033[F", {0x4F00}},
    {U"\033[E", {0x4C00}},
    {U"\033OA", {0x4800}},
    {U"\033OD", {0x4B00}},
    {U"\033OH", {0x4700}},
    {U"\033OF", {0x4F00}},
    // F1..F4 as SS3, and the Linux console's F1..F5.
    {U"\033OP", {0x3B00}},
    {U"\033OQ", {0x3C00}},
    {U"\033OR", {0x3D00}},
    {U"\033OS", {0x3E00}},
    {U"\033[[A", {0x3B00}},
    {U"\033[[E", {0x3F00}},
    // "ESC [ n ~".
    {U"\033[1~", {0x4700}},
    {U"\033[7~", {0x4700}},
    {U"\033[2~", {0x5200}},
    {U"\033[3~", {0x5300}},
    {U"\033[4~", {0x4F00}},
    {U"\033[8~", {0x4F00}},
    {U"\033[5~", {0x4900}},
    {U"\033[6~", {0x5100}},
    {U"\033[11~", {0x3B00}},
    {U"\033[15~", {0x3F00}},
    {U"\033[17~", {0x4000}},
    {U"\033[21~", {0x4400}},
    {U"\033[23~", {0x8500}},
    {U"\033[24~", {0x8600}},
    {U"\033O3~", {0x5300}},
    // Modifiers after ';' do not matter.
    {U"\033[1;5A", {0x4800}},
    {U"\033[1;2P", {0x3B00}},
    {U"\033[3;5~", {0x5300}},
    {U"\033[15;2~", {0x3F00}},
    {U"\033O5D", {0x4B00}},
    // A key takes only its own characters.
    {U"\033[Ax", {0x4800, 0x2D78}},
    {U"\033[A\033[B", {0x4800, 0x5000}},
    {U"\033[3~\033", {0x5300, kEsc}},
    // Sequences of no key are dropped, and so is what they took.
    {U"\033[9~", {}},
    {U"\033[16~", {}},
    {U"\033[22~", {}},
    {U"\033[99~", {}},
    {U"\033[200~x", {0x2D78}},
    {U"\033[~", {}},
    {U"\033[;5~", {}},
    {U"\033[?1;2c", {}},
    {U"\033[X", {}},
    {U"\033[[F", {}},
    {U"\033[[1", {}},
    {U"\033Ox", {}},
    {U"\033[1;5ß", {}},
    {U"\033[\033[A", {0x1A5B, 0x1E41}},  // the second Esc ends the first sequence, taken with it
    {U"\033[99999999999999~", {}},
    // Cut short: the wait for the rest ran out.
    {U"\033[", {kEsc, 0x1A5B}},
    {U"\033O", {0x1800}},  // Alt+Shift+O
    {U"\033[1", {}},
    {U"\033[1;5", {}},
    {U"\033[15", {}},
    {U"\033[[", {}},
    // Parameters: 16 at most, the character after them ends the sequence.
    {U"\033[0000000000000003~", {0x5300}},
    {U"\033[00000000000000003~", {0x297E}},
    {U"\033[" + std::u32string(20, U'1') + U"~", {0x0231, 0x0231, 0x0231, 0x297E}},
    {U"\033[" + std::u32string(16, U';'), {}},
    // X10 mouse reports (never asked for) are dropped whole, cut short too.
    {U"\033[M !!", {}},
    {U"\033[M#\x7F\x80"
     U"a",
     {0x1E61}},
    {U"\033[M ", {}},
};

TEST(KeyDecodeTest, SequencesAndCharacters) {
  for (const KeyCase& c : kCases) {
    SCOPED_TRACE("input" + Shown(c.input));
    EXPECT_EQ(DecodeAll(c.input), c.words);
    EXPECT_EQ(DecodeAsRead(c.input), c.words);
  }
}

// As the terminal host reads with bracketed paste: between the marks, each
// character through DecodePasted, kept only when a field is open. What a
// decoding read but did not take is decoded next.
Words ReadWithPaste(std::u32string_view input, bool fieldOpen) {
  Words words;
  bool pasting = false;
  size_t next = 0;
  std::u32string read;
  while (next < input.size() || !read.empty()) {
    if (read.empty()) read += input[next++];
    auto decode = [&](bool complete) {
      return pasting ? platform::DecodePasted(read, complete) : DecodeKey(read, complete);
    };
    DecodedKey key = decode(false);
    while (key.needMore) {
      bool more = next < input.size();
      if (more) read += input[next++];
      key = decode(!more);
    }
    if (key.used == 0 || key.used > read.size()) {
      ADD_FAILURE() << "bad decoding of" << Shown(read);
      break;
    }
    read.erase(0, key.used);
    if (key.paste == platform::PasteMark::kStart) pasting = true;
    if (key.paste == platform::PasteMark::kEnd) pasting = false;
    if (!pasting || fieldOpen) words.insert(words.end(), key.words.begin(), key.words.end());
  }
  return words;
}

struct PasteCase {
  std::u32string input;
  Words inField, elsewhere;
};

const PasteCase kPastes[] = {
    {U"\033[200~ab\033[201~", {0x1E61, 0x3062}, {}},
    {U"x\033[200~a\033[201~y", {0x2D78, 0x1E61, 0x1579}, {0x2D78, 0x1579}},
    // Escape bytes and control characters are dropped, never taken as keys;
    // the printable rest of a sequence is text.
    {U"\033[200~\033[A\033\r\t\b\003\177\x9B\033[201~", {0x1A5B, 0x1E41}, {}},
    {U"\033[200~\033[20\033[201~", {0x1A5B, 0x0332, 0x0B30}, {}},
    {U"\033[200~ß€ \033[201~", {0x00E1, 0x3920}, {}},
    {U"\033[200~a\033[201", {0x1E61, 0x1A5B, 0x0332, 0x0B30, 0x0231}, {}},  // no end mark yet
    {U"\033[201~a", {0x1E61}, {0x1E61}},  // an end mark alone: nothing to end
};

TEST(KeyDecodeTest, BracketedPaste) {
  for (const PasteCase& c : kPastes) {
    SCOPED_TRACE("input" + Shown(c.input));
    EXPECT_EQ(ReadWithPaste(c.input, true), c.inField);
    EXPECT_EQ(ReadWithPaste(c.input, false), c.elsewhere);
  }
}

// Random input, heavy on the characters of sequences: every decoding takes
// at least one character and gives at most one key word per character, and
// reading a character at a time gives what decoding the whole gives.
TEST(KeyDecodeTest, RandomInput) {
  const std::u32string common = U"\033\033\033[[OO;;~0123456789ABCDEFHPQRSaz\003\b\177\r\t ß€";
  std::mt19937 random(1991);
  for (int round = 0; round < 20000; ++round) {
    std::u32string input;
    size_t length = random() % 40;
    while (input.size() < length) {
      if (random() % 4 != 0) {
        input += common[random() % common.size()];
      } else {
        input += static_cast<char32_t>(random() % 0x110000);
      }
    }
    Words whole = DecodeAll(input);
    ASSERT_LE(whole.size(), input.size()) << Shown(input);
    ASSERT_EQ(DecodeAsRead(input), whole) << Shown(input);
  }
}

}  // namespace
