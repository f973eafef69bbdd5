#include "setup/items.h"

#include "config/config.h"
#include "lists/makelist.h"
#include "platform/console.h"
#include "run/run.h"
#include "screen/boxes.h"
#include "setup/areas.h"
#include "setup/configscreen.h"
#include "setup/frame.h"
#include "setup/menu.h"

namespace {

// The Information panel's lines: the program and its version on row 10, who
// makes it on row 17 and where help is found on rows 18 to 21.
constexpr char kInfoTitle[] = "Pelorin by its project    Version 1.00b \xE1   Compiled 2-25-91";
constexpr char kInfoMaker[] = "The Pelorin project";
constexpr const char* kInfoHelp[4] = {
    "Help: README.md, which comes with the program",
    "The manual page: man pelorin",
    "The options in short: pelorin --help",
    "Keys of every screen: the README's Setup screens",
};
static_assert(sizeof kInfoTitle - 1 == 60);

void DrawListsBox() { DrawBox(42, 7, 53, 10, 0, 4, 4); }

// A list made from the pop-up: the run leaves its progress panel, which the
// pop-up covers again.
void MakeListFromMenu(uint8_t listKind) {
  MakeList(listKind);
  platform::Window(1, 1, 80, 25);
  PaintBackdrop(2);
  DrawListsBox();
}

}  // namespace

void OpenMenuItem(uint8_t item) {
  switch (item) {
    case 1:
      AreasScreen();
      break;
    case 2:
      ConfigScreen();
      break;
    case 3:
      ListsScreen();
      break;
    case 4:
      InfoPanel();
      break;
    case 5:
      SavePrompt();
      break;
    default:
      break;
  }
}

void ListsScreen() {
  constexpr uint8_t kItemCount = 2;
  DrawListsBox();
  DrawMenu(3);
  HighlightMenu(3, 1);
  int current = 1;
  uint16_t lastKey;
  do {
    lastKey = GetKey();
    switch (lastKey) {
      case key::kUp:
        --current;
        break;
      case key::kDown:
        ++current;
        break;
      case key::kHome:
        current = 1;
        break;
      case key::kEnd:
        current = kItemCount;
        break;
      case key::kEnter:
        MakeListFromMenu(static_cast<uint8_t>(current));
        break;
      case 'm':
      case 'r':
        current = lastKey == 'm' ? 1 : 2;
        DrawMenu(3);
        HighlightMenu(3, static_cast<uint8_t>(current));
        MakeListFromMenu(static_cast<uint8_t>(current));
        break;
      default:
        break;
    }
    if (current > kItemCount) current = 1;
    if (current == 0) current = kItemCount;
    DrawMenu(3);
    HighlightMenu(3, static_cast<uint8_t>(current));
  } while (lastKey != key::kEsc);
  PaintBackdrop(3);
}

void InfoPanel() {
  DrawBox(8, 8, 72, 23, 0, 1, 4);
  WriteAt(10, 10, 15, 1, kInfoTitle);
  WriteAt(17, 17, 7, 1, kInfoMaker);
  for (int i = 0; i < 4; ++i) WriteAt(20, static_cast<uint8_t>(18 + i), 7, 1, kInfoHelp[i]);
  GetKey();  // any key, an extended one taken whole
  PaintBackdrop(2);
}

void SavePrompt() {
  DrawBox(25, 12, 55, 16, 12, 4, 4);
  WriteCentred(14, 15, 4, "Save setup?  (Y/n)");
  uint16_t k;
  do {
    k = GetKey();
  } while (k != key::kEnter && k != key::kEsc && k != key::kSpace && k != 'n' && k != 'y');
  if (k == key::kEnter) k = 'y';
  if (k == key::kSpace) {
    PaintBackdrop(2);
    return;
  }
  if (k == 'y') SaveSetup();
  ShutDown();
}
