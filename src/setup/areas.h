// The Areas selection screen: the area table twenty areas to a page, and
// the prompt at which the sysop types the numbers of the areas to toggle.
#pragma once

// Returns when Esc is pressed on the list.
void AreasScreen();
