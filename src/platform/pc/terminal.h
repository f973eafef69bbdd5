// The real terminal host (ncurses), used only when standard input and output
// are a terminal.
#pragma once

#include <memory>

#include "platform/sys/host.h"

namespace platform {

std::unique_ptr<Host> MakeTerminalHost();

}  // namespace platform
