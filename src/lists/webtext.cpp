#include "lists/webtext.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

#include "lists/daynumber.h"
#include "platform/cp437.h"

namespace {

enum class Escapes { kJson, kHtml, kHtmlLines };

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

GlyphTable MakeGlyphs(Escapes escapes) {
  GlyphTable table{};
  for (int code = 0; code < 256; ++code) {
    std::string_view escape;
    if (escapes == Escapes::kJson) {
      if (code == '"') escape = "\\\"";
      if (code == '\\') escape = "\\\\";
    } else {
      if (code == '&') escape = "&amp;";
      if (code == '<') escape = "&lt;";
      if (code == '>') escape = "&gt;";
      if (code == '"') escape = "&quot;";
      if (code == '\'') escape = "&#39;";
      if (code == '\n' && escapes == Escapes::kHtmlLines) escape = "\n";
    }
    std::string glyph = platform::Cp437ToUtf8(static_cast<uint8_t>(code));
    if (escape.empty()) escape = glyph;
    // The glyph table leaves no code below 20h, which a JSON string could
    // not hold as it is.
    char hex[7] = {
        '\\', 'u', '0', '0', "0123456789abcdef"[code >> 4], "0123456789abcdef"[code & 15]};
    if (escapes == Escapes::kJson && static_cast<unsigned char>(escape[0]) < 0x20)
      escape = std::string_view(hex, 6);
    Glyph& g = table.glyph[code];
    std::memcpy(g.bytes, escape.data(), escape.size());
    g.size = static_cast<uint8_t>(escape.size());
    table.plain[code] = escape.size() == 1 && static_cast<unsigned char>(escape[0]) == code;
    if (code >= 0x20 && code < 0x7F && !table.plain[code])
      table.special[table.specials++] = static_cast<uint64_t>(code) * kOnes;
  }
  return table;
}

}  // namespace

const GlyphTable kJsonGlyphs = MakeGlyphs(Escapes::kJson);
const GlyphTable kHtmlGlyphs = MakeGlyphs(Escapes::kHtml);
const GlyphTable kHeaderGlyphs = MakeGlyphs(Escapes::kHtmlLines);

namespace {

// The high bit of each byte of the word that may not be plain: codes below
// 20h, 7Fh and above, the table's specials. The lowest flagged byte is exact
// (a borrow only runs upwards, past a byte that is flagged rightly), so the
// first byte that is not plain is found; bytes above it may be flagged wrongly.
uint64_t NotPlain(uint64_t w, const GlyphTable& glyphs) {
  uint64_t flags = w | ((w - 0x20 * kOnes) & ~w);
  uint64_t del = w ^ (0x7F * kOnes);
  flags |= (del - kOnes) & ~del;
  for (int i = 0; i < glyphs.specials; ++i) {
    uint64_t x = w ^ glyphs.special[i];
    flags |= (x - kOnes) & ~x;
  }
  return flags & kHighs;
}

// How many of the n codes at the start are plain, looked at a word at a time
// (the last word padded with plain bytes).
std::size_t PlainRun(const unsigned char* codes, std::size_t n, const GlyphTable& glyphs) {
  std::size_t i = 0;
  while (i < n) {
    std::size_t left = n - i;
    uint64_t w = 'a' * kOnes;
    std::memcpy(&w, codes + i, std::min<std::size_t>(left, 8));
    uint64_t flags = NotPlain(w, glyphs);
    if (!flags) {
      i += std::min<std::size_t>(left, 8);
      continue;
    }
    int bit = std::endian::native == std::endian::little ? std::countr_zero(flags)
                                                         : std::countl_zero(flags);
    i += static_cast<std::size_t>(bit) / 8;
    if (!glyphs.plain[codes[i]]) return i;
    ++i;  // a line feed of the header text
  }
  return n;
}

}  // namespace

char* PutText(char* at, std::string_view text, const GlyphTable& glyphs) {
  const auto* codes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t n = text.size(), i = 0;
  // Most texts are plain ASCII, copied a run at a time between the codes
  // that are not.
  for (;;) {
    std::size_t run = PlainRun(codes + i, n - i, glyphs);
    std::memcpy(at, codes + i, run);
    at += run;
    i += run;
    if (i == n) return at;
    const Glyph& g = glyphs.glyph[codes[i++]];
    std::memcpy(at, g.bytes, sizeof g);
    at += g.size;
  }
}

char* Put(char* at, std::string_view s) {
  std::memcpy(at, s.data(), s.size());
  return at + s.size();
}

char* PutNumber(char* at, uint64_t value) { return std::to_chars(at, at + 20, value).ptr; }

void AppendText(std::string& out, std::string_view text, const GlyphTable& glyphs) {
  std::size_t start = out.size();
  out.resize(start + text.size() * sizeof(Glyph));
  char* end = PutText(out.data() + start, text, glyphs);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

namespace {

// ---- dates ------------------------------------------------------------------

// Whether the two characters at from read as a number 0..99 the way the ages
// read them: leading blanks, then only digits, at least one.
bool YearReadable(std::string_view text, std::size_t from) {
  if (from >= text.size()) return false;
  std::string_view part = text.substr(from, 2);
  std::size_t i = 0;
  while (i < part.size() && part[i] == ' ') ++i;
  if (i == part.size()) return false;
  for (; i < part.size(); ++i)
    if (part[i] < '0' || part[i] > '9') return false;
  return true;
}

int MonthLength(int month, int year) {
  static constexpr int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kLengths[month - 1];
}

void PutDigits(char* at, int value, int count) {
  for (int i = count - 1; i >= 0; --i, value /= 10) at[i] = static_cast<char>('0' + value % 10);
}

}  // namespace

void PutIsoDate(char (&iso)[10], int year, int month, int day) {
  PutDigits(iso, year, 4);
  iso[4] = '-';
  PutDigits(iso + 5, month, 2);
  iso[7] = '-';
  PutDigits(iso + 8, day, 2);
}

bool FileDateToIso(std::string_view fileDate, int todayYear, char (&iso)[10]) {
  FullDate d = FileDateToDate(fileDate, todayYear);
  if (!YearReadable(fileDate, 6) || d.month < 1 || d.month > 12 || d.day < 1 ||
      d.day > MonthLength(d.month, d.year))
    return false;
  PutIsoDate(iso, d.year, d.month, d.day);
  return true;
}

void AppendJsonText(std::string& out, std::string_view text) { AppendText(out, text, kJsonGlyphs); }

void AppendHtmlText(std::string& out, std::string_view text) { AppendText(out, text, kHtmlGlyphs); }
