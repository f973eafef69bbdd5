// STUB: replaced by the terminal host and the signal handling.
#include "platform/host.h"
#include "platform/terminal.h"
namespace platform {
std::unique_ptr<Host> MakeTerminalHost() { return nullptr; }
volatile int PendingSignal = 0;
void CheckSignals() {}
void InstallSignalHandlers() {}
}  // namespace platform
