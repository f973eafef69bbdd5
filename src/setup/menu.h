// The main menu of the interactive run.
#pragma once

// Returns only when GetKey gives the key code 0 (Ctrl+Break).
void MainMenu();
