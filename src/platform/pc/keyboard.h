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
constexpr uint8_t kF1 = 0x3B, kF10 = 0x44, kF11 = 0x85, kF12 = 0x86;
constexpr uint8_t kHome = 0x47, kUp = 0x48, kPgUp = 0x49, kLeft = 0x4B, kRight = 0x4D;
constexpr uint8_t kEnd = 0x4F, kDown = 0x50, kPgDn = 0x51, kIns = 0x52, kDel = 0x53;
constexpr uint8_t kPad5 = 0x4C;                // the keypad's middle key
constexpr uint8_t kAlt1 = 0x78, kAlt0 = 0x81;  // the digit row with Alt: 1..9, then 0
}  // namespace scan

// Scan code of the US-keyboard key that types an ASCII character: every
// printable one (20h..7Eh; a shifted character has its key's code), Tab,
// Enter (CR and LF), Esc and Backspace; 0 for any other character.
uint8_t AsciiScan(char32_t c);

// Scan code of a letter key a..z (the same for the Alt combination).
uint8_t LetterScan(char letter);

}  // namespace platform
