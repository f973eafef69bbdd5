#include "lists/webtext.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

#include "lists/codes16.h"
#include "lists/daynumber.h"
#include "platform/dos/cp437.h"
#include "platform/dos/unicode.h"

namespace {

enum class Escapes { kJson, kHtml, kText };

GlyphTable MakeGlyphs(Escapes escapes) {
  GlyphTable table{};
  int specials = 0;
  for (int code = 0; code < 256; ++code) {
    std::string_view escape;
    if (escapes == Escapes::kJson) {
      if (code == '"') escape = "\\\"";
      if (code == '\\') escape = "\\\\";
    }
    if (escapes == Escapes::kHtml) {
      if (code == '&') escape = "&amp;";
      if (code == '<') escape = "&lt;";
      if (code == '>') escape = "&gt;";
      if (code == '"') escape = "&quot;";
      if (code == '\'') escape = "&#39;";
    }
    if (escapes == Escapes::kText && (code == '\r' || code == '\n'))
      escape = std::string_view(code == '\r' ? "\r" : "\n");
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
    bool plain = escape.size() == 1 && static_cast<unsigned char>(escape[0]) == code;
    table.plain[code] = plain;
    if (code >= 0x20 && code < 0x7F && !plain)
      std::memset(table.special[specials++], code, sizeof table.special[0]);
  }
  return table;
}

}  // namespace

// Each table is made the first time it is asked for: a run without web
// outputs makes none.
const GlyphTable& JsonGlyphs() {
  static const GlyphTable table = MakeGlyphs(Escapes::kJson);
  return table;
}

const GlyphTable& HtmlGlyphs() {
  static const GlyphTable table = MakeGlyphs(Escapes::kHtml);
  return table;
}

const GlyphTable& TextGlyphs() {
  static const GlyphTable table = MakeGlyphs(Escapes::kText);
  return table;
}

namespace {

// What PlainRun looks at in a table (its plain codes and specials), for the
// codes that every table gives as themselves: printable ASCII but the
// escaped & < > " ' and \.
struct PlainCodes {
  bool plain[256];
  unsigned char special[GlyphTable::kSpecials][16];
};

constexpr PlainCodes MakeEveryPlain() {
  PlainCodes codes{};
  int specials = 0;
  for (int code = 0x20; code < 0x7F; ++code) {
    codes.plain[code] =
        std::string_view("&<>\"'\\").find(static_cast<char>(code)) == std::string_view::npos;
    if (codes.plain[code]) continue;
    for (unsigned char& lane : codes.special[specials++]) lane = static_cast<unsigned char>(code);
  }
  return codes;
}

constexpr PlainCodes kEveryPlain = MakeEveryPlain();

// The lanes that may not be their own glyph: codes below 20h, 7Fh and
// above, the table's specials.
template <class Table>
Lanes NotPlain(Codes v, const Table& glyphs) {
  // 80h and above are negative as signed codes.
  Lanes signedCodes;
  std::memcpy(&signedCodes, &v, sizeof v);
  Lanes flags = (signedCodes < 0x20) | (v == 0x7F);
  for (int i = 0; i < GlyphTable::kSpecials; ++i) flags |= v == Load16(glyphs.special[i]);
  return flags;
}

// The same for the specials of every table, & ' (26h, 27h), < > (3Ch, 3Eh),
// " and \: each pair found with one compare, a bit of it set.
template <>
Lanes NotPlain(Codes v, const PlainCodes&) {
  Lanes signedCodes;
  std::memcpy(&signedCodes, &v, sizeof v);
  return (signedCodes < 0x20) | (v == 0x7F) | ((v | 1) == '\'') | ((v | 2) == '>') | (v == '"') |
         (v == '\\');
}

// Copies the plain codes at the start of codes[0..n) to at, 16 at a time
// (past the run's end too, but within n); their number. The last codes
// are looked at in the 16 (or 8) that end the text, overlapping codes found
// plain already.
template <class Table>
std::size_t PlainRun(char* at, const unsigned char* codes, std::size_t n, const Table& glyphs) {
  if (n >= 16) {
    // Most texts are plain throughout: their flags are gathered first and
    // looked at once.
    Lanes any{};
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
      Codes v = Load16(codes + i);
      std::memcpy(at + i, &v, sizeof v);
      any |= NotPlain(v, glyphs);
    }
    Codes last = Load16(codes + n - 16);
    std::memcpy(at + n - 16, &last, sizeof last);
    any |= NotPlain(last, glyphs);
    if (!AnyFlag(any)) return n;
    for (i = 0;; i += 16) {
      std::size_t from = std::min(i, n - 16);
      unsigned first = FirstFlag(NotPlain(Load16(codes + from), glyphs));
      if (first < 16) return from + first;
    }
  }
  if (n >= 8) {
    // The first eight codes and the last eight in one vector.
    unsigned char both[16];
    std::memcpy(both, codes, 8);
    std::memcpy(both + 8, codes + n - 8, 8);
    std::memcpy(at, both, 8);
    std::memcpy(at + n - 8, both + 8, 8);
    unsigned first = FirstFlag(NotPlain(Load16(both), glyphs));
    return first < 8 ? first : n - 16 + first;
  }
  std::size_t i = 0;
  for (; i < n && glyphs.plain[codes[i]]; ++i) at[i] = static_cast<char>(codes[i]);
  return i;
}

}  // namespace

char* PutText(char* at, std::string_view text, const GlyphTable& glyphs) {
  const auto* codes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t n = text.size(), i = 0;
  // Most texts are plain ASCII, copied a run at a time between the codes
  // that are not.
  for (;;) {
    std::size_t run = PlainRun(at, codes + i, n - i, glyphs);
    at += run;
    i += run;
    if (i == n) return at;
    const Glyph& g = glyphs.glyph[codes[i++]];
    std::memcpy(at, g.bytes, sizeof g);
    at += g.size;
  }
}

bool CopyPlainText(char* to, std::string_view text) {
  const auto* codes = reinterpret_cast<const unsigned char*>(text.data());
  if (PlainRun(to, codes, text.size(), kEveryPlain) == text.size()) return true;
  std::memcpy(to, text.data(), text.size());
  return false;
}

namespace {

// "00" to "99", and the powers of ten, for the numbers of eight digits at most.
struct DigitTables {
  char pair[100][2];
  uint32_t power[9];
};
constexpr DigitTables MakeDigitTables() {
  DigitTables t{};
  for (int i = 0; i < 100; ++i) {
    t.pair[i][0] = static_cast<char>('0' + i / 10);
    t.pair[i][1] = static_cast<char>('0' + i % 10);
  }
  t.power[0] = 1;
  for (int i = 1; i < 9; ++i) t.power[i] = t.power[i - 1] * 10;
  return t;
}
constexpr DigitTables kDigits = MakeDigitTables();

}  // namespace

char* PutNumber(char* at, uint64_t value) {
  if (value >= 100'000'000) return std::to_chars(at, at + 20, value).ptr;
  // Eight digits, two at a time, at the end of sixteen bytes; as many as the
  // number has are copied, eight bytes at once.
  auto v = static_cast<uint32_t>(value);
  char digits[24] = {};
  uint32_t high = v / 10000, low = v % 10000;
  std::memcpy(digits + 8, kDigits.pair[high / 100], 2);
  std::memcpy(digits + 10, kDigits.pair[high % 100], 2);
  std::memcpy(digits + 12, kDigits.pair[low / 100], 2);
  std::memcpy(digits + 14, kDigits.pair[low % 100], 2);
  // log10 from log2 (1233 / 4096 is just above log10(2)); 0 counted as 1,
  // which has as many digits.
  uint32_t one = v | 1;
  unsigned guess = static_cast<unsigned>(std::bit_width(one)) * 1233 >> 12;
  unsigned count = guess + 1 - (one < kDigits.power[guess]);
  std::memcpy(at, digits + 16 - count, 8);
  return at + count;
}

std::string_view Trimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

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
  return kMonthLengths[month] + (month == 2 && LeapYear(year));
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

void PutIsoDateTime(char (&iso)[25], const platform::Date& date) {
  char day[10];
  PutIsoDate(day, date.year, date.month, date.day);
  std::memcpy(iso, day, sizeof day);
  iso[10] = 'T';
  PutDigits(iso + 11, date.hour, 2);
  iso[13] = ':';
  PutDigits(iso + 14, date.minute, 2);
  iso[16] = ':';
  PutDigits(iso + 17, date.second, 2);
  int offset = date.utcOffsetMinutes;
  iso[19] = offset < 0 ? '-' : '+';
  if (offset < 0) offset = -offset;
  PutDigits(iso + 20, offset / 60, 2);
  iso[22] = ':';
  PutDigits(iso + 23, offset % 60, 2);
}

bool FileDateToIso(std::string_view fileDate, int todayYear, char (&iso)[10]) {
  FullDate d = FileDateToDate(fileDate, todayYear);
  if (!YearReadable(fileDate, 6) || d.month < 1 || d.month > 12 || d.day < 1 ||
      d.day > MonthLength(d.month, d.year))
    return false;
  PutIsoDate(iso, d.year, d.month, d.day);
  return true;
}

void AppendJsonText(std::string& out, std::string_view text) {
  AppendText(out, text, JsonGlyphs());
}

void AppendHtmlText(std::string& out, std::string_view text) {
  AppendText(out, text, HtmlGlyphs());
}

IsoDates::IsoDates(int todayYear) : todayYear_(todayYear) {
  for (int yy = 0; yy < 100; ++yy) {
    int year = PlaceYear(static_cast<int16_t>(yy), todayYear);
    char iso[10];
    PutIsoDate(iso, year, 1, 1);
    std::memcpy(years_[yy], iso, 4);
    yearDays_[yy] = static_cast<uint32_t>(year) * 10000;
    leap_[yy] = MonthLength(2, year) == 29;
  }
}

uint32_t IsoDayNumber(const char (&iso)[10]) {
  uint32_t n = 0;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) n = n * 10 + static_cast<uint32_t>(iso[i] - '0');
  return n;
}

void PutIsoDay(char (&iso)[10], uint32_t day) {
  PutIsoDate(iso, static_cast<int>(day / 10000), static_cast<int>(day / 100 % 100),
             static_cast<int>(day % 100));
}

bool IsoDates::Get(std::string_view fileDate, char (&iso)[10], uint32_t& number) const {
  DigitDate d;
  if (!ReadDigitDate(fileDate.data(), fileDate.size(), d)) {
    if (!FileDateToIso(fileDate, todayYear_, iso)) return false;
    number = IsoDayNumber(iso);
    return true;
  }
  unsigned month = d.month, day = d.day, yy = d.yy;
  if (month < 1 || month > 12 || day < 1 ||
      day > static_cast<unsigned>(kMonthLengths[month] + (month == 2 && leap_[yy])))
    return false;
  std::memcpy(iso, years_[yy], 4);
  number = yearDays_[yy] + month * 100 + day;
  // "-mm-dd": the date's bytes moved one on, a dash in the first and in the
  // fourth (where the slash went).
  uint64_t w;
  std::memcpy(&w, fileDate.data(), sizeof w);
  uint64_t tail = (w << 8 & 0x0000FFFF00FFFF00ull) | 0x2D00002Dull;
  std::memcpy(iso + 4, &tail, 6);
  return true;
}

// ---- the header text --------------------------------------------------------

namespace {

constexpr std::size_t kHeaderLineKept = 255;  // characters, as the list keeps

// The control characters: C0 (but the line feed), DEL and C1.
bool IsControl(char32_t c) { return (c < 0x20 && c != '\n') || (c >= 0x7F && c < 0xA0); }

bool IsBlank(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == 0xA0; }

// Box drawing (U+2500-257F) and block elements (U+2580-259F).
bool IsFrame(char32_t c) { return c >= 0x2500 && c <= 0x259F; }

}  // namespace

std::string WebHeaderLine(std::string_view line, bool utf8) {
  std::string out;
  if (!utf8) {
    for (char code : line) {
      if (code == '\n')
        out += code;
      else
        platform::AppendUtf8(out, platform::kCp437ToUnicode[static_cast<uint8_t>(code)]);
    }
    return out;
  }
  std::size_t characters = 0;
  for (std::size_t at = 0; at < line.size() && characters < kHeaderLineKept; ++characters) {
    auto [c, length] = platform::DecodeUtf8(line, at);
    if (length == 0) break;  // the line is UTF-8 throughout: only its end
    if (!IsControl(c)) out.append(line.substr(at, length));
    at += length;
  }
  return out;
}

void AppendUtf8Html(std::string& out, std::string_view utf8) {
  for (char c : utf8) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
}

std::string_view HeadingWords(std::string_view utf8Line) {
  std::size_t first = utf8Line.size(), end = 0;
  bool letters = false;
  for (std::size_t at = 0; at < utf8Line.size();) {
    auto [c, length] = platform::DecodeUtf8(utf8Line, at);
    if (length == 0) return {};
    letters |= platform::IsLetterOrDigit(c);
    if (!IsBlank(c) && !IsFrame(c)) {
      first = std::min(first, at);
      end = at + length;
    }
    at += length;
  }
  return letters ? utf8Line.substr(first, end - first) : std::string_view();
}
