// The terminal host lives in a plugin of its own, pelorin-terminal.so, the
// one object that links ncurses; the program loads it only when it starts
// the terminal host, so that a run without a terminal never loads the
// terminal library. The plugin takes everything else it calls from the
// program that loads it (the program exports its symbols), so it is the
// plugin of one build of the program only.
#pragma once

#include <memory>

#include "platform/sys/host.h"

namespace platform {

// The plugin's one entry, a plain C function: the terminal host, as
// MakeTerminalHost makes it (nullptr when this terminal cannot show the
// screens: it has said why on stderr). The caller owns it.
extern "C" Host* PelorinTerminalHost();

// Loads the plugin and makes the terminal host into host (nullptr as
// the entry gives it). The plugin is looked for where the install puts it,
// relative to the program's own directory, then beside the program (the
// build tree). False when it cannot be loaded: "pelorin: the terminal
// screens need PATH: WHY" is then on stderr.
bool LoadTerminalHost(std::unique_ptr<Host>& host);

}  // namespace platform
