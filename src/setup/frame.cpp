/*
 * Paints the fixed surroundings of the setup screens and reads their keys. PaintBackdrop lays the
 * shade and, for variant 3, the empty menu band that the menu then writes its bar into. Rows are
 * painted directly, so whatever stood there is lost and the caller must draw its own box again
 * afterwards.
 */
#include "setup/frame.h"

#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/videobios.h"
#include "run/run.h"
#include "run/version.h"
#include "screen/boxes.h"
#include "screen/strings.h"

namespace {

constexpr char kCredit[] = "Pelorin by the Pelorin project";
constexpr char kShade = '\xB0';
constexpr char kDoubleLine = '\xCD';

void PaintShade(uint8_t firstRow) {
  Repeated shade(80, kShade);
  for (int row = firstRow; row <= 25; ++row)
    WriteAt(1, static_cast<uint8_t>(row), 3, 0, shade.view());
}

// The empty menu band: a black box over rows 3 to 5 with double lines above
// and below the menu bar.
void PaintMenuBand() {
  DrawBox(2, 3, 79, 5, 14, 0, 0);
  Repeated line(76, kDoubleLine);  // columns 3 to 78
  // Drawn after the box, since these lines replace its top and bottom edges between the corners at
  // columns 2 and 79.
  for (int row : {3, 5}) WriteAt(3, static_cast<uint8_t>(row), 14, 0, line.view());
}

}  // namespace

ShortString TitleText(int length) {
  ShortString title = " Pelorin v" + std::string(kProgramVersion) + " \xE1 (beta)";
  return Cut(PadRight(static_cast<int16_t>(length), title), length);
}

uint16_t GetKey() {
  uint16_t word = platform::BiosReadKey();
  uint8_t ch = word & 0xFF;
  // A zero low byte marks an extended key, whose scan code is returned instead.
  if (ch == 0) return word >> 8;
  // Small letters keep typed capitals apart from the scan codes: 'H' is 72, the same number as
  // key::kUp, but comes back as 104.
  if (ch >= 'A' && ch <= 'Z') return ch + 0x20;
  return ch;
}

void ShowCursor(bool on) {
  if (on) {
    platform::SetCursorShape(5, 7);
  } else {
    // Bit 5 of the start line switches the BIOS text cursor off.
    platform::SetCursorShape(0x20, 0x20);
  }
}

void RestoreCursor() {
  platform::SetCursorShape(SavedCursor[0], SavedCursor[1]);
  platform::ClrScr();
}

void PaintBackdrop(uint8_t variant) {
  switch (variant) {
    case 1:
      PaintShade(2);
      break;
    // Starts below the menu band, so a closing screen leaves the bar standing.
    case 2:
      PaintShade(7);
      break;
    case 3:
      PaintShade(2);
      PaintMenuBand();
      break;
    default:
      break;
  }
}

void ShowAbout() {
  DrawBox(8, 10, 72, 23, 14, 1, 4);
  WriteAt(24, 14, 15, 1, PadRight(30, kCredit));
  WriteAt(31, 16, 15, 1, "Version " + std::string(kProgramVersion) + " \xE1");
}

void WriteConfigLabel(const ShortString& name, bool newConfig) {
  int n = static_cast<int>(name.size());
  // Either form ends at column 80. A name of 8 characters fills columns 71 to 80 with its spaces;
  // with the mark it starts at 65, and " (New) " takes 74 to 80, sharing the blank at 74.
  int column = newConfig ? 73 - n : 79 - n;
  WriteAt(static_cast<uint8_t>(column & 0xFF), 1, 0, 3, Cut(" " + name + " "));
  if (newConfig) WriteAt(static_cast<uint8_t>((column + n + 1) & 0xFF), 1, 0, 3, " (New) ");
}
