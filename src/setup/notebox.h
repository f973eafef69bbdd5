// The box in which the Lists pop-up tells how a list run went: below the
// pop-up from row 14, black lines on red with light grey text, as wide as its
// longest row needs (columns 2 to 79 at most) and as tall as its rows (down
// to row 24 at most).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/dos/types.h"

// The most a row of the box holds, and the most rows it has.
constexpr std::size_t kNoteRowWidth = 74, kNoteMostRows = 9;

// The rows of a message's lines, each line wrapped at its blanks (a word
// longer than a row is cut where the row ends). When they are more than
// mostRows, the longest line keeps its start up to the last ": " of its
// first row, then "..." and its last part, as many rows as the other lines
// leave it: what a report names (a file) keeps its end. Rows that still do
// not fit end in a row "... and more".
std::vector<ShortString> NoteRows(const std::vector<ShortString>& lines,
                                  std::size_t width = kNoteRowWidth,
                                  std::size_t mostRows = kNoteMostRows);

// Draws the box with the lines' rows and returns the next key (GetKey's
// code); the caller paints over the box.
uint16_t ShowNoteBox(const std::vector<ShortString>& lines);
