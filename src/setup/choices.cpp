/*
 * Paints a column of texts in two passes, normal colours first, so that a repaint after a move
 * also wipes the old highlight.
 */
#include "setup/choices.h"

#include "screen/boxes.h"

namespace {

uint8_t RowOf(const ChoiceColumn& choices, int item) {
  // Items count from 1: with firstRow 10, item 11 lands on row 20.
  return static_cast<uint8_t>(choices.firstRow + item - 1);
}

}  // namespace

void PaintChoices(const ChoiceColumn& choices, int current) {
  int count = static_cast<int>(choices.texts.size());
  for (int item = 1; item <= count; ++item)
    WriteAt(choices.column, RowOf(choices, item), choices.foreground, choices.background,
            choices.texts[item - 1]);
  if (current < 1 || current > count) return;
  WriteAt(choices.column, RowOf(choices, current), choices.highlightForeground,
          choices.highlightBackground, choices.texts[current - 1]);
}
