#include "platform/pc/console.h"

#include <algorithm>
#include <cstring>

#include "platform/pc/keyboard.h"
#include "platform/pc/video.h"
#include "platform/sys/host.h"

namespace platform {

ConsoleState Console;

namespace {

int Width() { return Console.right - Console.left + 1; }
int Height() { return Console.bottom - Console.top + 1; }

void PutCell(int col, int row, uint8_t ch, uint8_t attr) {
  int offset = ((row - 1) * kColumns + (col - 1)) * 2;
  VideoMemory[offset] = ch;
  VideoMemory[offset + 1] = attr;
}

void BlankRow(int row) {
  for (int col = Console.left; col <= Console.right; ++col) PutCell(col, row, ' ', Console.attr);
}

// Moves the window's contents up one line and blanks its bottom line.
void ScrollUp() {
  int bytes = Width() * 2;
  if (Width() == kColumns) {
    // Whole rows: the lines below the top one move up at once.
    uint8_t* top = &VideoMemory[(Console.top - 1) * kColumns * 2];
    std::memmove(top, top + kColumns * 2, static_cast<std::size_t>(Height() - 1) * bytes);
    BlankRow(Console.bottom);
    return;
  }
  for (int row = Console.top; row < Console.bottom; ++row) {
    uint8_t* to = &VideoMemory[((row - 1) * kColumns + Console.left - 1) * 2];
    std::copy(to + kColumns * 2, to + kColumns * 2 + bytes, to);
  }
  BlankRow(Console.bottom);
}

void LineFeed() {
  if (Console.y < Height()) {
    ++Console.y;
  } else {
    ScrollUp();
  }
}

void PutChar(char c) {
  switch (c) {
    case '\a':
      return;
    case '\b':
      if (Console.x > 1) --Console.x;
      return;
    case '\n':
      LineFeed();
      return;
    case '\r':
      Console.x = 1;
      return;
    default:
      break;
  }
  PutCell(Console.left + Console.x - 1, Console.top + Console.y - 1, static_cast<uint8_t>(c),
          Console.attr);
  if (++Console.x > Width()) {
    Console.x = 1;
    LineFeed();
  }
}

bool IsControl(char c) { return c == '\a' || c == '\b' || c == '\n' || c == '\r'; }

// Puts the characters at the start of text that are not controls and fit on
// the cursor's line, as PutChar does one at a time; their number.
std::size_t PutRun(std::string_view text) {
  int room = Width() - Console.x + 1;
  if (room <= 0) return 0;
  std::size_t n = 0, most = std::min<std::size_t>(text.size(), static_cast<std::size_t>(room));
  int offset = ((Console.top + Console.y - 2) * kColumns + Console.left + Console.x - 2) * 2;
  while (n < most && !IsControl(text[n])) ++n;
  StoreCells(static_cast<std::size_t>(offset), text.data(), n, Console.attr);
  Console.x += static_cast<int>(n);
  if (Console.x > Width()) {
    Console.x = 1;
    LineFeed();
  }
  return n;
}

void PutText(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = PutRun(text.substr(i));
    if (n == 0) PutChar(text[i++]);
    i += n;
  }
}

}  // namespace

void ConsoleReset() { Console = ConsoleState{}; }

void Window(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > kColumns || bottom > kRows) return;
  if (left > right || top > bottom) return;
  Console.left = left;
  Console.top = top;
  Console.right = right;
  Console.bottom = bottom;
  Console.x = 1;
  Console.y = 1;
}

void ClrScr() {
  for (int row = Console.top; row <= Console.bottom; ++row) BlankRow(row);
  Console.x = 1;
  Console.y = 1;
  TheHost().ScreenChanged(false);
}

void GotoXY(int x, int y) {
  if (x < 1 || y < 1 || x > Width() || y > Height()) return;
  Console.x = x;
  Console.y = y;
}

int WhereX() { return Console.x; }
int WhereY() { return Console.y; }

void TextAttr(uint8_t attr) { Console.attr = attr; }

void ConsoleWrite(std::string_view text) {
  PutText(text);
  TheHost().ScreenChanged(false);
}

void ConsoleWriteLn(std::string_view text) {
  PutText(text);
  PutChar('\r');
  PutChar('\n');
  TheHost().ScreenChanged(false);
}

int ReadKey() {
  if (Console.pendingScan >= 0) {
    int scan = Console.pendingScan;
    Console.pendingScan = -1;
    return scan;
  }
  uint16_t word = BiosReadKey();
  int ch = word & 0xFF;
  if (ch == 0) Console.pendingScan = word >> 8;
  return ch;
}

bool KeyPressed() { return Console.pendingScan >= 0 || TheHost().KeyWaiting(); }

}  // namespace platform
