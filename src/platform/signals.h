// What the crash handlers need to give a full-screen terminal back without the
// help of the screen library: the terminal's modes as found, and the bytes that
// leave the full-screen mode, captured while everything still works.
#pragma once

#include <termios.h>

#include <string_view>

namespace platform {

void ArmCrashRestore(int fd, const termios& modes, std::string_view leaveBytes);
void DisarmCrashRestore();

}  // namespace platform
