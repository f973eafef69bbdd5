// The main menu of the interactive run, and the painter of the program's
// three lists of choices: the menu bar (kind 1), the setting labels of the
// Config settings screen (kind 2) and the list choices of the Lists pop-up
// (kind 3).
#pragma once

#include <cstdint>

// Returns only when GetKey gives the key code 0.
void MainMenu();
// Paints every entry of a kind in its normal colours; other kinds paint nothing.
void DrawMenu(uint8_t kind);
// DrawMenu(kind), then the entry item in the highlight colours; an item
// outside the kind's range highlights nothing.
void HighlightMenu(uint8_t kind, uint8_t item);
