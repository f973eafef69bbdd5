// The entry of the terminal plugin (pelorin-terminal.so).
#include "platform/pc/terminal.h"
#include "platform/sys/termplugin.h"

namespace platform {

extern "C" Host* PelorinTerminalHost() { return MakeTerminalHost().release(); }

}  // namespace platform
