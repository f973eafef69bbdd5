#include "screen/writer.h"

#include "platform/host.h"
#include "platform/video.h"
#include "platform/videobios.h"

uint16_t VideoSegment = 0xB800;
uint8_t AdapterKind = 4;
bool WaitRetrace = false;

namespace {

constexpr uint16_t kStatusPort = 0x3DA;
constexpr uint8_t kHorizontalRetrace = 0x01;
constexpr uint8_t kVerticalRetrace = 0x08;

platform::Regs Call(uint16_t ax, uint16_t bx, uint16_t cx) {
  platform::Regs r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  platform::Bios().Int10(r);
  return r;
}

bool IsVga() { return Call(0x1C00, 0, 0xFFFF).al() == 0x1C; }

bool IsMcga() { return Call(0x1200, 0x0032, 0).al() == 0x12; }

// An EGA that drives the current display: it answers the information call,
// and its monochrome/colour setting matches the current mode.
bool IsEgaInUse(uint8_t mode) {
  platform::Regs r = Call(0x1200, 0xFF10, 0xFFFF);
  if (r.cx == 0xFFFF || r.bh() > 1) return false;
  if (r.bh() == 1 && mode != 7) return false;
  if (r.bh() == 0 && mode == 7) return false;
  return true;
}

uint8_t ProbeAdapter(uint8_t mode) {
  if (IsVga()) return 4;
  if (IsMcga()) return 3;
  if (IsEgaInUse(mode)) return 2;
  return mode != 7 ? 1 : 0;
}

// A CGA shows snow when its memory is written while the display is drawn, so
// each cell waits for the start of a horizontal retrace (or any moment of a
// vertical one). The PC masks interrupts around the wait and the store so
// that the store follows the retrace's start closely; nothing can interrupt
// here, so that step has no counterpart.
void WaitForRetrace(platform::VideoBios& bios) {
  for (;;) {
    uint8_t status = bios.InPort(kStatusPort);
    if (status & kVerticalRetrace) return;
    if (!(status & kHorizontalRetrace)) break;
  }
  while (!(bios.InPort(kStatusPort) & kHorizontalRetrace)) {
  }
}

// The page index of the i-th cell of a text that starts at (column, row), or
// -1 when that cell lies outside the page. Cells run on in memory order past
// column 80; a start column of 0 or past 80 is not on the screen.
int CellIndex(uint8_t column, uint8_t row, int i) {
  if (column > platform::kColumns) return -1;
  int col = column + i;
  if (col < 1) return -1;
  int r = row + (col - 1) / platform::kColumns;
  if (r < 1 || r > platform::kRows) return -1;
  return (r - 1) * platform::kColumns + (col - 1) % platform::kColumns;
}

}  // namespace

uint8_t DetectAdapter() {
  uint8_t mode = Call(0x0F00, 0, 0).al();
  VideoSegment = mode == 7 ? 0xB000 : 0xB800;
  AdapterKind = ProbeAdapter(mode);
  WaitRetrace = AdapterKind == 1;
  return AdapterKind;
}

void FastWrite(uint8_t column, uint8_t row, uint8_t attribute, const ShortString& text) {
  if (text.empty()) return;
  // Both segments hold the same single text page here.
  platform::VideoBios& bios = platform::Bios();
  for (std::size_t i = 0; i < text.size(); ++i) {
    int cell = CellIndex(column, row, static_cast<int>(i));
    if (cell < 0) continue;
    if (WaitRetrace) WaitForRetrace(bios);
    platform::VideoMemory[cell * 2] = static_cast<uint8_t>(text[i]);
    platform::VideoMemory[cell * 2 + 1] = attribute;
  }
  platform::TheHost().ScreenChanged(false);
}
