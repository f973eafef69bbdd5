// The Lists pop-up of the main menu: Master or Recent, each made at Enter
// (or M, R) with its progress panel, then a note of how it went.
#pragma once

void ListsScreen();
