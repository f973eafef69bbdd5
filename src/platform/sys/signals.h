// What the crash handlers need to give a full-screen terminal back without the
// help of the screen library: the terminal's modes as found, and the bytes that
// leave the full-screen mode, captured while everything still works.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <string_view>

namespace platform {

void ArmCrashRestore(int fd, const termios& modes, std::string_view leaveBytes);
void DisarmCrashRestore();

// The process group of a child program that runs now (0: none). A signal
// that ends the program at once (a second ending signal, a crash) kills it
// first, so that nothing of the child outlives the program.
void SetChildGroup(pid_t group);

}  // namespace platform
