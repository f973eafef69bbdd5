/*
 * Fits a message into a box of limited size and waits for a key. NoteRows wraps the lines,
 * shortens the longest if they take too many rows, and as a last resort drops rows from the end;
 * ShowNoteBox sizes the box from the result. Row counts come from Wrapped throughout, so what is
 * measured is what gets drawn.
 */
#include "setup/notebox.h"

#include <algorithm>

#include "screen/boxes.h"
#include "setup/frame.h"

namespace {

constexpr int kNoteLeft = 42, kNoteTop = 14;

// A line's rows: broken at the last blank that leaves a row of at most
// width characters (the blank dropped), or cut at width where none does.
std::vector<ShortString> Wrapped(const ShortString& line, std::size_t width) {
  std::vector<ShortString> rows;
  std::size_t at = 0;
  // The body runs at least once, so an empty line still takes one row.
  do {
    std::size_t length = std::min(width, line.size() - at);
    std::size_t next = at + length;
    if (at + length < line.size()) {
      // The search includes the character just past the row, so a word that ends exactly at width
      // stays whole. A blank at the row's own start is refused, as it would give an empty row.
      std::size_t blank = line.rfind(' ', at + length);
      if (blank != std::string::npos && blank > at) {
        length = blank - at;
        next = blank + 1;
      }
    }
    rows.push_back(line.substr(at, length));
    at = next;
  } while (at < line.size());
  return rows;
}

// The line as its start up to the last ": " of its first row, "...", and as
// much of its end as fits in the rows.
ShortString Shortened(const ShortString& line, std::size_t width, std::size_t rows) {
  std::size_t colon = line.rfind(": ", width >= 2 ? width - 2 : 0);
  std::size_t headLength = colon == std::string::npos ? 0 : colon + 2;
  ShortString head = line.substr(0, headLength) + "...";
  std::size_t tail = std::min(line.size() - headLength, rows * width);
  ShortString shortened;
  // Breaking at blanks wastes room, so a tail that fits by length may still wrap to too many rows;
  // it loses one character from its front per try, until it fits or is used up.
  do {
    shortened = head + line.substr(line.size() - tail);
  } while (Wrapped(shortened, width).size() > rows && tail-- > 0);
  return shortened;
}

std::size_t RowCount(const std::vector<ShortString>& lines, std::size_t width) {
  std::size_t rows = 0;
  for (const ShortString& line : lines) rows += Wrapped(line, width).size();
  return rows;
}

}  // namespace

std::vector<ShortString> NoteRows(const std::vector<ShortString>& lines, std::size_t width,
                                  std::size_t mostRows) {
  std::vector<ShortString> fitted = lines;
  std::size_t total = RowCount(fitted, width);
  if (total > mostRows && !fitted.empty()) {
    auto longest = std::max_element(fitted.begin(), fitted.end(), [](const auto& a, const auto& b) {
      return a.size() < b.size();
    });
    std::size_t own = Wrapped(*longest, width).size();
    std::size_t others = total - own;
    // With 9 rows allowed and lines of 2 and 10 rows, the longer one gets 7. It is left at least
    // one row even when the others fill the box.
    std::size_t room = others < mostRows ? mostRows - others : 1;
    if (room < own) *longest = Shortened(*longest, width, room);
  }
  std::vector<ShortString> rows;
  for (const ShortString& line : fitted)
    for (ShortString& row : Wrapped(line, width)) rows.push_back(std::move(row));
  if (rows.size() > mostRows) {
    // Gives up one more row to make place for the closing mark.
    rows.resize(mostRows - 1);
    rows.push_back(ShortString("... and more").substr(0, width));
  }
  return rows;
}

uint16_t ShowNoteBox(const std::vector<ShortString>& lines) {
  std::vector<ShortString> rows = NoteRows(lines);
  std::size_t longest = 0;
  for (const ShortString& row : rows) longest = std::max(longest, row.size());
  int width = static_cast<int>(longest) + 4;  // frame, a space each side
  // The box starts at column 42 until its right edge would pass 79, then moves left: a row of 20
  // gives columns 42 to 65, one of 74 gives 2 to 79.
  int left = std::min(kNoteLeft, 80 - width);
  int bottom = kNoteTop + static_cast<int>(rows.size()) + 1;
  DrawBox(static_cast<int16_t>(left), kNoteTop, static_cast<int16_t>(left + width - 1),
          static_cast<int16_t>(bottom), 0, 4, 4);
  for (std::size_t i = 0; i < rows.size(); ++i)
    WriteAt(static_cast<uint8_t>(left + 2), static_cast<uint8_t>(kNoteTop + 1 + i), 7, 4, rows[i]);
  return GetKey();
}
