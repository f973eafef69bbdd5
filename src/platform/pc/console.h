// The text console: an output window on the video page, a cursor relative to
// it, a text attribute, clearing, writing with scrolling inside the window and
// key reading with extended keys as 0 then the scan code.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

struct ConsoleState {
  int left = 1, top = 1, right = 80, bottom = 25;  // window, screen coordinates
  int x = 1, y = 1;                                // cursor, relative to the window
  uint8_t attr = 0x07;                             // text attribute
  int pendingScan = -1;                            // second half of an extended key
};
extern ConsoleState Console;

void ConsoleReset();  // whole-screen window, light grey on black, cursor home
void Window(int left, int top, int right, int bottom);
void ClrScr();
void GotoXY(int x, int y);  // positions outside the window are ignored
int WhereX();
int WhereY();
void TextAttr(uint8_t attr);
void ConsoleWrite(std::string_view text);
void ConsoleWriteLn(std::string_view text = {});
int ReadKey();  // 0 then the scan code for an extended key
bool KeyPressed();

}  // namespace platform
