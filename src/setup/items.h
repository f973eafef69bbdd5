// The screens that the main menu's items open: Areas selection, Config
// settings, the Lists pop-up (setup/listspopup.h), here the Information
// panel, and the Save prompt behind Quit (setup/saveprompt.h).
#pragma once

#include <cstdint>

// Runs the screen of a menu item (1..5); other items do nothing. Does not
// return after the Save prompt's yes, no or Esc.
void OpenMenuItem(uint8_t item);
void InfoPanel();
