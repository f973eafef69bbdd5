// Text and dates for the web outputs: code page 437 text as UTF-8 with the
// PC's glyphs, escaped for JSON strings, for HTML and XML text, and the
// FileDates of the records as ISO dates.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What one code of a text becomes: its glyph in UTF-8 or an escape, at most 7
// bytes. The 8 bytes of an entry are copied at once and the pointer moved on
// by size, so a text needs 8 bytes of room past its end.
struct Glyph {
  char bytes[7];
  uint8_t size;
};
static_assert(sizeof(Glyph) == 8);

struct GlyphTable {
  Glyph glyph[256];
  bool plain[256];  // the code is its own glyph, one byte
  // The printable ASCII codes that are not plain, each repeated in all eight
  // bytes of a word.
  uint64_t special[8];
  int specials;
};

// JSON strings; HTML and XML text and attribute values; the header text,
// whose line feeds stay line feeds (a <pre> shows them as line breaks).
extern const GlyphTable kJsonGlyphs;
extern const GlyphTable kHtmlGlyphs;
extern const GlyphTable kHeaderGlyphs;

// The text's codes as the table gives them, at at; 8 bytes of room are needed
// for each code. Returns the end.
char* PutText(char* at, std::string_view text, const GlyphTable& glyphs);
char* Put(char* at, std::string_view s);
char* PutNumber(char* at, uint64_t value);  // 20 bytes of room
void AppendText(std::string& out, std::string_view text, const GlyphTable& glyphs);
void AppendJsonText(std::string& out, std::string_view text);
void AppendHtmlText(std::string& out, std::string_view text);

// The date of a FileDate as the ages read it (FileDateToDate: the two
// characters at 0, 3 and 6, each read as a number after leading blanks, the
// year placed in the century nearest todayYear), as "yyyy-mm-dd" in iso.
// False when that is not a date: the month is not 1..12, the day is not
// 1..the length of that month in that year (29 February only in a leap year),
// or the year's characters are not a number 0..99 (blanks, letters, a sign or
// nothing there, which the ages read as year 0).
bool FileDateToIso(std::string_view fileDate, int todayYear, char (&iso)[10]);
void PutIsoDate(char (&iso)[10], int year, int month, int day);
