// The Save prompt behind Quit: saves the setup at Y or Enter and ends the
// program, ends it unsaved at N, or goes back to the menu at Space or when
// the sysop gives up the wait for another run of the BBS.
#pragma once

void SavePrompt();
