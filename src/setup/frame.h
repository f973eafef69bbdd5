// The screen frame (title bar, backdrop, menu band), the about panel, the
// cursor shape and the key reader of every interactive screen.
#pragma once

#include <cstdint>

#include "platform/dos/types.h"

// Key codes as GetKey returns them.
namespace key {
constexpr uint16_t kTab = 9, kEnter = 13, kEsc = 27, kSpace = 32;
constexpr uint16_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77;
constexpr uint16_t kEnd = 79, kDown = 80, kPgDn = 81;
}  // namespace key

// " Pelorin v1.00b ß (beta)" filled with spaces to the given length (80 or 62).
ShortString TitleText(int length);

uint16_t GetKey();
void ShowCursor(bool on);
void RestoreCursor();
void PaintBackdrop(uint8_t variant);
void ShowAbout();
// The configuration file label at the right end of the title bar, with the
// " (New) " mark when newConfig is set.
void WriteConfigLabel(const ShortString& name, bool newConfig);
