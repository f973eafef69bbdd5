/*
 * Reads keys through the current host and keeps the Insert state in one flag byte shared by the
 * whole process. Tests or runs that follow one another in a process carry it over unless
 * ResetKeyboardFlags is called.
 */
#include "platform/keyboard.h"

#include "platform/host.h"

namespace platform {

namespace {

constexpr uint8_t kInsertState = 0x80;
uint8_t flags = kInsertState;

// Scan codes of the letter keys a..z on the PC keyboard.
constexpr uint8_t kLetterScans[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

}  // namespace

uint16_t BiosReadKey() {
  uint16_t word = TheHost().WaitKey();
  // The whole word must be 0x5200: the Ins scan code with character 0.
  if (word == scan::kIns << 8) flags ^= kInsertState;
  return word;
}

uint8_t KeyboardFlags() { return flags; }

void ResetKeyboardFlags() { flags = kInsertState; }

uint8_t LetterScan(char letter) {
  if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter + 0x20);
  if (letter < 'a' || letter > 'z') return 0;
  return kLetterScans[letter - 'a'];
}

}  // namespace platform
