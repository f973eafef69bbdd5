// The BIOS video services (INT 10h) and the adapter's status port, with the
// cursor shape the BIOS keeps; the console's cursor is its position.
#pragma once

#include <cstdint>

namespace platform {

// Registers of a BIOS call.
struct Regs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  uint8_t al() const { return ax & 0xFF; }
  uint8_t ah() const { return ax >> 8; }
  uint8_t bl() const { return bx & 0xFF; }
  uint8_t bh() const { return bx >> 8; }
};

// The video BIOS (INT 10h) and the adapter's status port. The real terminal
// answers as a VGA in colour mode 3; tests answer as other adapters.
class VideoBios {
 public:
  virtual ~VideoBios() = default;
  virtual void Int10(Regs& r) = 0;
  virtual uint8_t InPort(uint16_t port) = 0;
};

// A VGA in mode 3 with a cursor shape register; what the terminal shows.
class VgaBios : public VideoBios {
 public:
  void Int10(Regs& r) override;
  uint8_t InPort(uint16_t port) override;
};

VideoBios& Bios();
void SetBios(VideoBios* bios);  // nullptr: back to the built-in VGA

// Cursor shape as the BIOS keeps it (services 01h and 03h): start and end scan
// lines; bit 5 of the start line hides the cursor.
struct CursorShape {
  uint8_t start = 6, end = 7;
  bool hidden() const { return (start & 0x20) != 0; }
};
extern CursorShape Cursor;

// BIOS service 01h: sets the cursor's start and end scan lines.
void SetCursorShape(uint8_t start, uint8_t end);

}  // namespace platform
