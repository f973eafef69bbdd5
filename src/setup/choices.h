// A column of choices, one to a row, as the Config settings screen and the
// Lists pop-up show them: every choice in its normal colours, the current
// one in the highlight colours.
#pragma once

#include <cstdint>
#include <span>

struct ChoiceColumn {
  uint8_t column, firstRow;
  uint8_t foreground, background;                    // every choice
  uint8_t highlightForeground, highlightBackground;  // the current one
  std::span<const char* const> texts;
};

// Paints every choice, then the current one (counted from 1) highlighted; a
// current outside the column highlights nothing.
void PaintChoices(const ChoiceColumn& choices, int current);
