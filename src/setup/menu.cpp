#include "setup/menu.h"

#include "platform/console.h"
#include "platform/video.h"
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

constexpr const char* kSettingLabels[11] = {
    " Days recent   ", " Show offline  ", " Show unval    ", " Archive cmd   ",
    " Master arc    ", " Master file   ", " Master header ", " Recent arc    ",
    " Recent file   ", " Recent header ", " Box border    ",
};

constexpr const char* kListChoices[2] = {" Master ", " Recent "};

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

}  // namespace

void DrawMenu(uint8_t kind) {
  switch (kind) {
    case 1:
      WriteAt(2, 4, 7, 0, kBarText);
      for (const BarItem& item : kBar) WriteAt(item.hotColumn, 4, 6, 0, item.hotLetter);
      break;
    case 2:
      for (int n = 1; n <= 11; ++n)
        WriteAt(16, static_cast<uint8_t>(9 + n), 0, 2, kSettingLabels[n - 1]);
      break;
    case 3:
      WriteAt(44, 8, 7, 4, kListChoices[0]);
      WriteAt(44, 9, 7, 4, kListChoices[1]);
      break;
    default:
      break;
  }
}

void HighlightMenu(uint8_t kind, uint8_t item) {
  DrawMenu(kind);
  if (kind == 1 && item >= 1 && item <= 5) {
    const BarItem& bar = kBar[item - 1];
    WriteAt(bar.highlightColumn, 4, 0, 6, bar.highlighted);
  } else if (kind == 2 && item >= 1 && item <= 11) {
    WriteAt(16, static_cast<uint8_t>(9 + item), 7, 0, kSettingLabels[item - 1]);
  } else if (kind == 3 && item >= 1 && item <= 2) {
    WriteAt(44, static_cast<uint8_t>(7 + item), 15, 0, kListChoices[item - 1]);
  }
}

void MainMenu() {
  WriteConfigLabel(ConfigFileName, NewConfig);
  uint8_t current = 1;
  PaintBackdrop(3);
  uint16_t lastKey;
  do {
    HighlightMenu(1, current);
    lastKey = GetKey();
    if (uint8_t opened = ItemOpenedBy(lastKey, current)) {
      current = opened;
      HighlightMenu(1, current);
      OpenMenuItem(current);
    } else {
      current = MovedItem(lastKey, current);
      HighlightMenu(1, current);
    }
  } while (lastKey != 0);
  platform::ClrScr();
  platform::SetCursorShape(SavedCursor[0], SavedCursor[1]);
}
