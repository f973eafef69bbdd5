/*
 * Turns box coordinates, colours and styles into FastWrite calls, with columns and rows counted
 * from 1 and both edges included. DrawBox is DrawFrame followed by ClearRect on the inside.
 * ShowListPanel alone also changes the console's window and colours.
 */
#include "screen/boxes.h"

#include "platform/pc/console.h"
#include "screen/frames.h"
#include "screen/strings.h"
#include "screen/writer.h"

namespace {

// Positions go on to the writer as their low 8 bits.
uint8_t Low8(int value) { return static_cast<uint8_t>(value & 0xFF); }

// A style of kScreenFrames or more is itself the character for all six parts, by its low byte:
// 0xB0 draws the whole frame in that shade.
FrameChars StyleChars(uint16_t style) {
  if (style < kScreenFrames) return kFrames[style];
  char c = static_cast<char>(style & 0xFF);
  return {c, c, c, c, c, c};
}

void PutChar(int column, int row, uint8_t attribute, char c) {
  FastWrite(Low8(column), Low8(row), attribute, std::string_view(&c, 1));
}

}  // namespace

// Neither half is masked: 14 on 6 gives 0x6E, but a foreground above 15 would run into the
// background's bits.
uint8_t MakeAttr(uint8_t foreground, uint8_t background) {
  return static_cast<uint8_t>((background << 4) | foreground);
}

ShortString RepeatChar(uint8_t count, char character) {
  return ShortString(Repeated(count, character).view());
}

void ClearRect(int16_t left, int16_t top, int16_t right, int16_t bottom, uint8_t foreground,
               uint8_t background) {
  // Past column 80 FastWrite goes on in the next row, so the right edge stops here.
  if (right > 80) right = 80;
  uint8_t attribute = MakeAttr(foreground, background);
  if (top > bottom) return;
  Repeated blanks(Low8(right - left + 1), ' ');
  for (int row = top; row <= bottom; ++row)
    FastWrite(Low8(left), Low8(row), attribute, blanks.view());
}

void DrawFrame(int16_t left, int16_t top, int16_t right, int16_t bottom, uint8_t foreground,
               uint8_t background, uint16_t style) {
  FrameChars f = StyleChars(style);
  uint8_t attribute = MakeAttr(foreground, background);
  // The corners take a cell at each end: columns 10 to 53 leave a run of 42, used for both top and
  // bottom.
  Repeated run(Low8(right - left - 1), f.horizontal);
  PutChar(left, top, attribute, f.topLeft);
  FastWrite(Low8(left + 1), Low8(top), attribute, run.view());
  PutChar(right, top, attribute, f.topRight);
  for (int row = top + 1; row <= bottom - 1; ++row) {
    PutChar(left, row, attribute, f.vertical);
    PutChar(right, row, attribute, f.vertical);
  }
  PutChar(left, bottom, attribute, f.bottomLeft);
  FastWrite(Low8(left + 1), Low8(bottom), attribute, run.view());
  PutChar(right, bottom, attribute, f.bottomRight);
}

void DrawBox(int16_t left, int16_t top, int16_t right, int16_t bottom, uint8_t foreground,
             uint8_t background, uint16_t style) {
  DrawFrame(left, top, right, bottom, foreground, background, style);
  ClearRect(static_cast<int16_t>(left + 1), static_cast<int16_t>(top + 1),
            static_cast<int16_t>(right - 1), static_cast<int16_t>(bottom - 1), foreground,
            background);
}

void WriteAt(uint8_t column, uint8_t row, uint8_t foreground, uint8_t background,
             std::string_view text) {
  FastWrite(column, row, MakeAttr(foreground, background), text.substr(0, 255));
}

void WriteCentred(uint8_t row, uint8_t foreground, uint8_t background, std::string_view text) {
  text = text.substr(0, 255);
  // Half the length rounds down: 5 characters start at column 38 and end at 42.
  int column = 40 - static_cast<int>(text.size()) / 2;
  FastWrite(Low8(column), row, MakeAttr(foreground, background), text);
}

void ShowListPanel() {
  DrawBox(10, 7, 53, 24, 0, 4, 4);
  // The box's inside is columns 11 to 52; starting at 12 keeps a blank column beside the left
  // side.
  platform::Window(12, 8, 52, 23);
  SetColours(15, 4);
  platform::ClrScr();
}
