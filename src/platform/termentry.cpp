// The entry of the terminal plugin (pelorin-terminal.so).
#include "platform/terminal.h"
#include "platform/termplugin.h"

namespace platform {

extern "C" Host* PelorinTerminalHost() { return MakeTerminalHost().release(); }

}  // namespace platform
