// Text and dates for the web outputs: code page 437 text as UTF-8 with the
// PC's glyphs, escaped for JSON strings, for HTML and XML text, and the
// FileDates of the records as ISO dates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/sys/host.h"

// What one code of a text becomes: its glyph in UTF-8 or an escape, at most 7
// bytes. The 8 bytes of an entry are copied at once and the pointer moved on
// by size, so a text needs 8 bytes of room for each code.
struct Glyph {
  char bytes[7];
  uint8_t size;
};
static_assert(sizeof(Glyph) == 8);

struct GlyphTable {
  Glyph glyph[256];
  bool plain[256];  // the code is its own glyph, one byte
  // The printable ASCII codes that are not their own glyph (the codes below
  // 20h and from 7Fh on never are), each repeated 16 times, to be compared with 16 codes at once;
  // the places left hold code 0, which is not plain either. Six: & < > " ' and \, the specials of
  // the table of the codes that some table changes.
  static constexpr int kSpecials = 6;
  unsigned char special[kSpecials][16];
};

// JSON strings; HTML and XML text and attribute values; plain text, in
// which every code is its glyph but CR and LF, which stay as they are.
const GlyphTable& JsonGlyphs();
const GlyphTable& HtmlGlyphs();
const GlyphTable& TextGlyphs();

// The text's codes as the table gives them, at at; 8 bytes of room are needed
// for each code. Returns the end.
char* PutText(char* at, std::string_view text, const GlyphTable& glyphs);
// Copies text to to (text.size() bytes of room); whether each of its codes
// is its own glyph in every table: printable ASCII but & < > " ' and \.
bool CopyPlainText(char* to, std::string_view text);
// A text that CopyPlainText found plain, at at, copied 16 bytes at a time:
// the bytes from text's start up to the next multiple of 16 past its end
// are read, and written at at.
inline char* PutPlainText(char* at, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); i += 16) std::memcpy(at + i, text.data() + i, 16);
  return at + text.size();
}
inline char* Put(char* at, std::string_view s) {
  std::memcpy(at, s.data(), s.size());
  return at + s.size();
}
// text without the blanks around it.
std::string_view Trimmed(std::string_view text);
// The decimal digits of value; 20 bytes of room.
char* PutNumber(char* at, uint64_t value);
void AppendText(std::string& out, std::string_view text, const GlyphTable& glyphs);
void AppendJsonText(std::string& out, std::string_view text);
void AppendHtmlText(std::string& out, std::string_view text);

// ---- the header text --------------------------------------------------------

// A line of the header text as the web outputs take it, in UTF-8: a code
// page 437 line as its glyphs, a UTF-8 line (utf8) as it was written, its
// first 255 characters; either without control characters but the line
// feeds that the line holds (a <pre> shows them as line breaks).
std::string WebHeaderLine(std::string_view line, bool utf8);
// UTF-8 text escaped for HTML and XML text and attribute values.
void AppendUtf8Html(std::string& out, std::string_view utf8);
// The words of a header line (UTF-8) for a title: the line without the
// blanks, box-drawing and block characters around them ("\u2551 DEMO BBS
// \u2551" gives "DEMO BBS"); empty when it holds no letter or digit of any
// script (a box's top line).
std::string_view HeadingWords(std::string_view utf8Line);

// The date of a FileDate as the ages read it (FileDateToDate: the two
// characters at 0, 3 and 6, each read as a number after leading blanks, the
// year placed by PlaceYear around todayYear), as "yyyy-mm-dd" in iso.
// False when that is not a date: the month is not 1..12, the day is not
// 1..the length of that month in that year (29 February only in a leap year),
// or the year's characters are not a number 0..99 (blanks, letters, a sign or
// nothing there, which the ages read as year 0).
bool FileDateToIso(std::string_view fileDate, int todayYear, char (&iso)[10]);
void PutIsoDate(char (&iso)[10], int year, int month, int day);
// The local date and time with its offset from UTC, "yyyy-mm-ddThh:mm:ss+hh:mm".
void PutIsoDateTime(char (&iso)[25], const platform::Date& date);

// FileDateToIso for the dates of one run: a FileDate of two digits at 0, 3
// and 6 is read straight from them, with its year placed once for each of
// the hundred two-digit years; any other goes through FileDateToIso.
// The date also as a number (day): yyyymmdd, in the order of the dates.
class IsoDates {
 public:
  explicit IsoDates(int todayYear);
  bool Get(std::string_view fileDate, char (&iso)[10]) const {
    uint32_t day;
    return Get(fileDate, iso, day);
  }
  bool Get(std::string_view fileDate, char (&iso)[10], uint32_t& day) const;

 private:
  int todayYear_;
  char years_[100][4];
  uint32_t yearDays_[100];  // the year times 10000
  bool leap_[100];
};

// An ISO date's digits, yyyymmdd, as a number; and back.
uint32_t IsoDayNumber(const char (&iso)[10]);
void PutIsoDay(char (&iso)[10], uint32_t day);
