#include "setup/menu.h"

#include "platform/pc/console.h"
#include "platform/pc/videobios.h"
#include "run/run.h"
#include "screen/boxes.h"
#include "setup/frame.h"
#include "setup/items.h"

namespace {

constexpr char kBarText[] =
    "   reas selection       onfig settings       ists       nformation       uit ";

struct BarItem {
  uint8_t hotColumn;
  const char* hotLetter;
  uint8_t highlightColumn;
  const char* highlighted;
};
constexpr BarItem kBar[5] = {
    {4, "A", 3, " Areas selection "}, {25, "C", 24, " Config settings "},
    {46, "L", 45, " Lists "},         {57, "I", 56, " Information "},
    {74, "Q", 73, " Quit "},
};

constexpr uint8_t kItemCount = 5;

// The item a key opens at once (a hot letter, Esc or Enter), or 0.
uint8_t ItemOpenedBy(uint16_t k, uint8_t current) {
  switch (k) {
    case 'a':
      return 1;
    case 'c':
      return 2;
    case 'l':
      return 3;
    case 'i':
      return 4;
    case 'q':
    case key::kEsc:
      return kItemCount;
    case key::kEnter:
      return current;
    default:
      return 0;
  }
}

// Right and Left move the highlight and wrap at both ends; Home goes to the
// first item and End to Quit, without opening it. PgDn does nothing.
uint8_t MovedItem(uint16_t k, uint8_t current) {
  int item = current;
  if (k == key::kRight) ++item;
  if (k == key::kLeft) --item;
  if (k == key::kHome) item = 1;
  if (k == key::kEnd) item = kItemCount;
  if (item > kItemCount) item = 1;
  if (item == 0) item = kItemCount;
  return static_cast<uint8_t>(item);
}

// The bar on row 4 with its hot letters, and the current item highlighted.
void PaintBar(uint8_t current) {
  WriteAt(2, 4, 7, 0, kBarText);
  for (const BarItem& item : kBar) WriteAt(item.hotColumn, 4, 6, 0, item.hotLetter);
  const BarItem& bar = kBar[current - 1];
  WriteAt(bar.highlightColumn, 4, 0, 6, bar.highlighted);
}

}  // namespace

void MainMenu() {
  WriteConfigLabel(ConfigFileName, NewConfig);
  uint8_t current = 1;
  PaintBackdrop(3);
  uint16_t lastKey;
  do {
    PaintBar(current);
    lastKey = GetKey();
    if (uint8_t opened = ItemOpenedBy(lastKey, current)) {
      current = opened;
      PaintBar(current);
      OpenMenuItem(current);
    } else {
      current = MovedItem(lastKey, current);
      PaintBar(current);
    }
  } while (lastKey != 0);
  platform::ClrScr();
  platform::SetCursorShape(SavedCursor[0], SavedCursor[1]);
}
