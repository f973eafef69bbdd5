#include "screen/writer.h"

#include <algorithm>

#include "platform/pc/video.h"
#include "platform/pc/videobios.h"
#include "platform/sys/host.h"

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

// The cells of a text of size characters that starts at (column, row): the
// text's characters first..end-1 go to the page from cell start + first on,
// in memory order, so that a text past column 80 goes on at column 1 of the
// next row. The rest lie outside the page: before row 1 or past row 25, and
// a start column of 0 is not on the screen (nor is a text that starts past
// column 80).
struct Cells {
  long start = 0;
  std::size_t first = 0, end = 0;
};

[[gnu::always_inline]] inline void Store(long cell, char character, uint8_t attribute) {
  platform::VideoMemory[cell * 2] = static_cast<uint8_t>(character);
  platform::VideoMemory[cell * 2 + 1] = attribute;
}

Cells CellsOf(uint8_t column, uint8_t row, std::size_t size) {
  constexpr long kCells = platform::kColumns * platform::kRows;
  Cells c;
  if (column > platform::kColumns) return c;
  c.start = (row - 1L) * platform::kColumns + column - 1;
  if (c.start >= kCells) return c;
  c.first = column == 0 ? 1 : 0;
  if (c.start < 0) c.first = std::max<std::size_t>(c.first, static_cast<std::size_t>(-c.start));
  c.end = std::min<std::size_t>(size, static_cast<std::size_t>(kCells - c.start));
  return c;
}

}  // namespace

uint8_t DetectAdapter() {
  uint8_t mode = Call(0x0F00, 0, 0).al();
  VideoSegment = mode == 7 ? 0xB000 : 0xB800;
  AdapterKind = ProbeAdapter(mode);
  WaitRetrace = AdapterKind == 1;
  return AdapterKind;
}

void FastWrite(uint8_t column, uint8_t row, uint8_t attribute, std::string_view text) {
  if (text.empty()) return;
  // Both segments hold the same single text page here.
  Cells c = CellsOf(column, row, text.size());
  if (WaitRetrace) {
    platform::VideoBios& bios = platform::Bios();
    for (std::size_t i = c.first; i < c.end; ++i) {
      WaitForRetrace(bios);
      Store(c.start + static_cast<long>(i), text[i], attribute);
    }
  } else if (c.first < c.end) {
    platform::StoreCells(static_cast<std::size_t>(c.start + static_cast<long>(c.first)) * 2,
                         text.data() + c.first, c.end - c.first, attribute);
  }
  platform::TheHost().ScreenChanged(false);
}
