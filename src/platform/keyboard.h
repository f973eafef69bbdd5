// The BIOS keyboard: blocking key read (INT 16h 00h) and the keyboard flags
// (INT 16h 02h), whose bit 7 is the Insert state: on at start, toggled by
// every Ins press that is read.
#pragma once

#include <cstdint>

namespace platform {

// Scan code in the high byte, character code in the low byte.
uint16_t BiosReadKey();
uint8_t KeyboardFlags();
void ResetKeyboardFlags();

// PC scan codes of the keys the screens use.
namespace scan {
constexpr uint8_t kEsc = 0x01, kBackspace = 0x0E, kTab = 0x0F, kEnter = 0x1C;
constexpr uint8_t kF1 = 0x3B, kF10 = 0x44;
constexpr uint8_t kHome = 0x47, kUp = 0x48, kPgUp = 0x49, kLeft = 0x4B, kRight = 0x4D;
constexpr uint8_t kEnd = 0x4F, kDown = 0x50, kPgDn = 0x51, kIns = 0x52, kDel = 0x53;
}  // namespace scan

// Scan code of a letter key a..z (the same for the Alt combination).
uint8_t LetterScan(char letter);

}  // namespace platform
