#include "platform/pc/keydecode.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/dos/cp437.h"
#include "platform/pc/keyboard.h"

namespace platform {
namespace {

constexpr char32_t kEscape = 0x1B;
// A sequence's parameters are at most this long; the character after them ends it.
constexpr size_t kMaxParameters = 16;

uint16_t Word(uint8_t scan, char32_t ch) { return static_cast<uint16_t>(scan << 8 | ch); }
uint16_t Extended(int scan) { return static_cast<uint16_t>(scan << 8); }

const uint16_t kEscKey = Word(scan::kEsc, kEscape);

DecodedKey Taken(size_t used, std::vector<uint16_t> words = {}) {
  return {.used = used, .needMore = false, .words = std::move(words)};
}

DecodedKey NeedMore() { return {.used = 0, .needMore = true, .words = {}}; }

DecodedKey Mark(size_t used, PasteMark mark) {
  return {.used = used, .needMore = false, .words = {}, .paste = mark};
}

constexpr std::u32string_view kPasteEnd = U"\x1B[201~";

// A sequence cut short: wait for the rest, or, when none comes, drop it.
DecodedKey Unfinished(size_t used, bool complete) { return complete ? Taken(used) : NeedMore(); }

// The code page 437 code of a character above ASCII, or 0 when it has none.
uint8_t Cp437Code(char32_t c) {
  for (int code = 0x80; code < 0x100; ++code) {
    if (kCp437ToUnicode[code] == c) return static_cast<uint8_t>(code);
  }
  return 0;
}

// A character outside a sequence; none when code page 437 lacks it.
std::optional<uint16_t> CharacterKey(char32_t c) {
  if (c == 3) return 0x0000;  // Ctrl+C as the PC's Ctrl+Break
  if (c == 8 || c == 0x7F) return Word(scan::kBackspace, 8);
  if (c < 0x20) {
    // Tab, Enter (LF is Ctrl+Enter) and Esc have keys of their own; the
    // others are Ctrl and a letter, with the letter's scan code.
    uint8_t scan = AsciiScan(c);
    return Word(scan != 0 ? scan : AsciiScan(c + 0x60), c);
  }
  if (c < 0x7F) return Word(AsciiScan(c), c);
  uint8_t code = Cp437Code(c);
  if (code == 0) return std::nullopt;
  return Word(0, code);
}

// The key of "ESC [ n ~".
std::optional<uint16_t> NumberedKey(int number) {
  switch (number) {
    case 1:
    case 7:
      return Extended(scan::kHome);
    case 2:
      return Extended(scan::kIns);
    case 3:
      return Extended(scan::kDel);
    case 4:
    case 8:
      return Extended(scan::kEnd);
    case 5:
      return Extended(scan::kPgUp);
    case 6:
      return Extended(scan::kPgDn);
    case 23:
      return Extended(scan::kF11);
    case 24:
      return Extended(scan::kF12);
    default:
      break;
  }
  if (number >= 11 && number <= 15) return Extended(scan::kF1 + number - 11);
  if (number >= 17 && number <= 21) return Extended(scan::kF1 + 5 + number - 17);
  return std::nullopt;
}

// The key of a sequence by its final character; the number before a ';' only
// matters to '~', what follows the ';' (the modifiers) not at all.
std::optional<uint16_t> FinalKey(char32_t final, std::u32string_view parameters) {
  switch (final) {
    case 'A':
      return Extended(scan::kUp);
    case 'B':
      return Extended(scan::kDown);
    case 'C':
      return Extended(scan::kRight);
    case 'D':
      return Extended(scan::kLeft);
    case 'H':
      return Extended(scan::kHome);
    case 'F':
      return Extended(scan::kEnd);
    case 'E':
      return Extended(scan::kPad5);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return Extended(scan::kF1 + static_cast<int>(final - 'P'));
    case '~':
      break;
    default:
      return std::nullopt;
  }
  int number = 0;
  for (char32_t c : parameters) {
    if (c < '0' || c > '9') break;
    number = std::min(number * 10 + static_cast<int>(c - '0'), 1000);
  }
  return NumberedKey(number);
}

// CSI and SS3 sequences of the common terminals, "ESC [ n ~", "ESC [ A",
// "ESC O P", and the Linux console's "ESC [ [ A" for F1..F5. The input starts
// with Esc and '[' or 'O'.
DecodedKey Sequence(std::u32string_view in, bool complete) {
  char32_t intro = in[1];
  if (in.size() == 2) {
    if (!complete) return NeedMore();
    if (intro == 'O') return Taken(2, {Extended(AsciiScan('o'))});  // Alt+Shift+O
    return Taken(2, {kEscKey, Word(AsciiScan('['), '[')});
  }
  if (intro == '[' && in[2] == '[') {
    if (in.size() == 3) return Unfinished(3, complete);
    char32_t final = in[3];
    if (final >= 'A' && final <= 'E') return Taken(4, {Extended(scan::kF1 + (final - 'A'))});
    return Taken(4);
  }
  // An X10 mouse report: its three characters of button and place follow.
  if (intro == '[' && in[2] == 'M')
    return in.size() < 6 ? Unfinished(in.size(), complete) : Taken(6);
  size_t end = 2;
  while (end < in.size() && end - 2 < kMaxParameters && in[end] >= 0x20 && in[end] < 0x40) ++end;
  if (end == in.size()) return Unfinished(end, complete);
  std::u32string_view parameters = in.substr(2, end - 2);
  if (intro == '[' && in[end] == '~' && parameters == U"200")
    return Mark(end + 1, PasteMark::kStart);
  if (intro == '[' && in[end] == '~' && parameters == U"201") return Mark(end + 1, PasteMark::kEnd);
  std::optional<uint16_t> key = FinalKey(in[end], parameters);
  if (!key) return Taken(end + 1);  // a sequence of no key the screens know
  return Taken(end + 1, {*key});
}

}  // namespace

DecodedKey DecodePasted(std::u32string_view in, bool complete) {
  if (in.empty()) return Unfinished(0, complete);
  char32_t c = in[0];
  if (c == kEscape) {
    size_t same = 0;
    while (same < in.size() && same < kPasteEnd.size() && in[same] == kPasteEnd[same]) ++same;
    if (same == kPasteEnd.size()) return Mark(same, PasteMark::kEnd);
    if (same == in.size() && !complete) return NeedMore();
    return Taken(1);  // the Esc alone; what follows it is pasted text
  }
  bool control = c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0);
  if (control) return Taken(1);
  std::optional<uint16_t> key = CharacterKey(c);
  return key ? Taken(1, {*key}) : Taken(1);
}

DecodedKey DecodeKey(std::u32string_view in, bool complete) {
  if (in.empty()) return Unfinished(0, complete);
  if (in[0] != kEscape) {
    std::optional<uint16_t> key = CharacterKey(in[0]);
    return key ? Taken(1, {*key}) : Taken(1);
  }
  if (in.size() == 1) return complete ? Taken(1, {kEscKey}) : NeedMore();
  char32_t next = in[1];
  if (next == '[' || next == 'O') return Sequence(in, complete);
  // Esc and a letter or digit: the PC's Alt combination.
  bool letter = (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z');
  if (letter) return Taken(2, {Extended(AsciiScan(next))});
  if (next >= '1' && next <= '9') return Taken(2, {Extended(scan::kAlt1 + (next - '1'))});
  if (next == '0') return Taken(2, {Extended(scan::kAlt0)});
  // Esc, then the next character as a key of its own (another Esc too).
  std::optional<uint16_t> key = CharacterKey(next);
  if (!key) return Taken(2, {kEscKey});
  return Taken(2, {kEscKey, *key});
}

}  // namespace platform
