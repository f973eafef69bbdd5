// The main menu of the interactive run: the menu bar, whose items open the
// screens of items.h.
#pragma once

// Returns only when GetKey gives the key code 0.
void MainMenu();
