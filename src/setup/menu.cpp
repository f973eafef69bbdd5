// Placeholder main menu: the frame and the bar with its first item
// highlighted; Esc or q ends the program, the key code 0 returns.
#include "setup/menu.h"

#include "platform/console.h"
#include "platform/video.h"
#include "run/run.h"
#include "screen/boxes.h"
#include "setup/frame.h"

namespace {

constexpr char kBarText[] =
    "   reas selection       onfig settings       ists       nformation       uit ";

void DrawBar() {
  WriteAt(2, 4, 7, 0, kBarText);
  const struct {
    uint8_t column;
    const char* letter;
  } hot[] = {{4, "A"}, {25, "C"}, {46, "L"}, {57, "I"}, {74, "Q"}};
  for (const auto& h : hot) WriteAt(h.column, 4, 6, 0, h.letter);
  WriteAt(3, 4, 0, 6, " Areas selection ");
}

}  // namespace

void MainMenu() {
  WriteConfigLabel(ConfigFileName, NewConfig);
  PaintBackdrop(3);
  DrawBar();
  for (;;) {
    uint16_t k = GetKey();
    if (k == 0) break;
    if (k == key::kEsc || k == 'q') ShutDown();
  }
  platform::ClrScr();
  platform::SetCursorShape(SavedCursor[0], SavedCursor[1]);
}
