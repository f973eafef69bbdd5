// The screens that the main menu's items open: Areas selection, Config
// settings, and here the Lists pop-up, the Information panel and the Save
// prompt behind Quit.
#pragma once

#include <cstdint>

// Runs the screen of a menu item (1..5); other items do nothing. Does not
// return after the Save prompt's yes, no or Esc.
void OpenMenuItem(uint8_t item);
void ListsScreen();
void InfoPanel();
void SavePrompt();
