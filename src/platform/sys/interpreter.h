// The command interpreter's run: one command line, its output discarded,
// waited for while the screen stays.
#pragma once

#include <string_view>

namespace dos {

// Runs the command interpreter on command, its output discarded, and waits
// for it, through platform::RunChild: in a session of its own (no
// controlling terminal), with no terminal input (standard input from
// /dev/null), ended with its group by a signal that ends the program, which
// then ends too (CheckSignals). The screen stays meanwhile; with an
// interactive host the child's standard error is kept and told to the user
// (platform/sys/childerrors.h), without one it is this program's. With COMSPEC set
// the interpreter is COMSPEC, given the two arguments "/c" and
// "<command> >nul"; otherwise it is /bin/sh, given "-c" and
// "<command> >/dev/null". Returns how the child ended, as a shell gives it:
// its exit status, 128 + the signal that ended it, or 127 when it could not
// be started.
int RunCommandInterpreter(std::string_view command);

}  // namespace dos
