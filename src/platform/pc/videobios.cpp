// The video BIOS as this host answers it: a VGA in colour mode 3 whose page 0
// is the video page and whose cursor is the console's.
#include "platform/pc/videobios.h"

#include "platform/pc/console.h"
#include "platform/sys/host.h"

namespace platform {

CursorShape Cursor;

namespace {

VideoBios* current = nullptr;

// The status register of the emulated adapter goes through the drawing and
// retrace phases on every read, so a loop waiting for either one ends.
uint8_t statusCycle = 0;

void SetAl(Regs& r, uint8_t al) { r.ax = static_cast<uint16_t>((r.ax & 0xFF00) | al); }

void CursorShapeService(Regs& r) {
  CursorShape shape;
  shape.start = static_cast<uint8_t>(r.cx >> 8);
  shape.end = static_cast<uint8_t>(r.cx & 0xFF);
  if (shape.start == Cursor.start && shape.end == Cursor.end) return;
  Cursor = shape;
  TheHost().ScreenChanged(false);
}

// Shape in CX, position of page 0 (the console's cursor) in DX, zero-based.
void ReadCursor(Regs& r) {
  r.cx = static_cast<uint16_t>(Cursor.start << 8 | Cursor.end);
  int row = Console.top + Console.y - 2;
  int col = Console.left + Console.x - 2;
  r.dx = static_cast<uint16_t>((row & 0xFF) << 8 | (col & 0xFF));
}

// Alternate select: EGA information (BL = 10h) and video memory access
// (BL = 32h), both answered as a VGA in a colour mode does.
void AlternateSelect(Regs& r) {
  if (r.bl() == 0x10) {
    r.bx = 0x0003;  // colour, 256K
    r.cx = 0x0009;  // feature bits 0, switches 9
  } else if (r.bl() == 0x32) {
    SetAl(r, 0x12);
  }
}

}  // namespace

void VgaBios::Int10(Regs& r) {
  switch (r.ah()) {
    case 0x01:
      CursorShapeService(r);
      break;
    case 0x03:
      ReadCursor(r);
      break;
    case 0x0F:
      r.ax = 0x5003;   // 80 columns, mode 3
      r.bx &= 0x00FF;  // page 0
      break;
    case 0x12:
      AlternateSelect(r);
      break;
    case 0x1C:
      if (r.al() == 0x00) {
        SetAl(r, 0x1C);
        r.bx = 0x000D;  // state buffer size in 64-byte blocks
      }
      break;
    default:
      break;
  }
}

uint8_t VgaBios::InPort(uint16_t port) {
  if (port != 0x3DA) return 0xFF;
  ++statusCycle;
  uint8_t value = (statusCycle & 1) ? 0x01 : 0x00;
  if ((statusCycle & 0x3F) == 0) value |= 0x08;
  return value;
}

VideoBios& Bios() {
  static VgaBios vga;
  return current ? *current : vga;
}

void SetBios(VideoBios* bios) { current = bios; }

void SetCursorShape(uint8_t start, uint8_t end) {
  Regs r;
  r.ax = 0x0100;
  r.cx = static_cast<uint16_t>(start << 8 | end);
  Bios().Int10(r);
}

}  // namespace platform
