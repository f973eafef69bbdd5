#include "setup/areas.h"

#include <algorithm>
#include <string>

#include "config/config.h"
#include "editor/editor.h"
#include "platform/pc/console.h"
#include "screen/boxes.h"
#include "screen/strings.h"
#include "setup/frame.h"

namespace {

constexpr int kPageLines = 20;
constexpr uint8_t kListColumn = 11, kMarkColumn = 13, kNumberColumn = 16, kNameColumn = 20;
constexpr uint8_t kListWidth = 51;
constexpr uint8_t kPromptRow = 24, kFieldColumn = 13, kFieldWidth = 58;
constexpr char kShade = '\xB0';

// The page on the list: the entry on its first line, and the entry that the
// next line (or, after the loop, the next page) starts from.
struct AreaPage {
  uint16_t start = 0;
  uint16_t next = 0;
};

// The last entry that the screen shows and toggles: LastArea, but never past
// the table's end; -1 when there is no area.
int LastShownArea() { return std::min<int>(LastArea, kMaxAreas - 1); }

// An area whose number has no place among the configuration's selections
// (1024 or more) can never be saved as selected, so it is never shown or
// toggled as such.
bool Selectable(const AreaEntry& area) { return area.AreaNumber < kMaxAreas; }

void DrawAreaLine(uint8_t row, int entry) {
  WriteAt(kListColumn, row, 0, 0, ShortString(kListWidth, ' '));
  if (entry > LastShownArea()) return;  // past the last area the line stays blank
  const AreaEntry& area = AreaTable[entry];
  WriteAt(kMarkColumn, row, 15, 0, Selectable(area) && area.Selected != 0 ? "*" : " ");
  WriteAt(kNumberColumn, row, 14, 0, std::to_string(area.AreaIndex));
  WriteAt(kNameColumn, row, 7, 0, area.Name);
}

// Twenty lines from page.next on; page.next ends on the entry after the last
// line.
void DrawAreaPage(AreaPage& page) {
  for (int line = 1; line <= kPageLines; ++line) {
    DrawAreaLine(static_cast<uint8_t>(line + 1), page.next);
    ++page.next;
  }
}

// After the last page the first one again; a page that would run past the
// last area moves up so that it ends on the last area.
void NextPage(AreaPage& page) {
  int last = LastShownArea();
  int next = page.start + kPageLines;
  if (next > last) {
    next = 0;
  } else if (next > last - (kPageLines - 1)) {
    next = last - (kPageLines - 1);
  }
  page.next = static_cast<uint16_t>(next);
}

// The value of a run of digits, or -1 when it holds anything else. A value
// past the table's end stays at kMaxAreas, which no area has.
int AreaNumber(const ShortString& token) {
  int value = 0;
  for (char c : token) {
    if (c < '0' || c > '9') return -1;
    value = std::min(value * 10 + (c - '0'), kMaxAreas);
  }
  return value;
}

void ToggleArea(int number) {
  if (number < 0 || number > LastShownArea() || !Selectable(AreaTable[number])) return;
  uint8_t& selected = AreaTable[number].Selected;
  selected = selected == 0 ? 1 : 0;
}

// Toggles every area whose number the text holds, left to right, once for
// each time it appears.
void ToggleAreas(ShortString text) {
  text += ' ';
  while (!text.empty()) {
    std::size_t space = text.find(' ');
    ShortString token = text.substr(0, space);
    text.erase(0, space + 1);
    if (!token.empty()) ToggleArea(AreaNumber(token));
  }
}

void TogglePrompt() {
  DrawBox(3, 23, 72, 25, 14, 6, 1);
  WriteAt(5, kPromptRow, 0, 6, "Toggle: ");
  ShortString text;
  uint16_t result;
  platform::Window(1, 1, 80, 25);
  ShowCursor(true);
  // Enter and Esc end the field alike; after Esc the text is still empty.
  EditDigits(kFieldColumn, kPromptRow, kFieldWidth, 14, 0, text, result);
  ShowCursor(false);
  for (uint8_t row = 23; row <= 25; ++row) WriteAt(1, row, 3, 0, ShortString(80, kShade));
  text = TrimRight(TrimLeft(text));
  if (!text.empty()) ToggleAreas(text);
}

}  // namespace

void AreasScreen() {
  DrawBox(11, 2, 61, 21, 0, 0, 0);
  DrawFrame(10, 1, 62, 22, 0, 5, 4);
  AreaPage page;
  uint16_t lastKey;
  do {
    page.start = page.next;
    DrawAreaPage(page);
    lastKey = GetKey();
    if (lastKey == key::kTab) lastKey = key::kSpace;
    if (lastKey == key::kSpace) {
      TogglePrompt();
      page.next = page.start;
    } else if (lastKey == key::kEnter) {
      NextPage(page);
    } else {
      page.next = page.start;
    }
  } while (lastKey != key::kEsc);
  // The frame's top line lay on the title bar.
  WriteAt(1, 1, 15, 3, TitleText(62));
  PaintBackdrop(3);
  platform::Window(1, 1, 80, 25);
}
