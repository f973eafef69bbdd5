// A child program run to its end, and ended with the program: it runs in a
// session of its own, without a controlling terminal, so that neither the
// terminal's keys nor its signals reach it and it cannot be stopped waiting
// for the terminal, and whatever ends the program ends the child's whole
// process group first.
#pragma once

namespace platform {

// Runs file (looked up in PATH as a shell would) with argv and this
// program's environment, in a session and process group of its own (both
// its pid) with no controlling terminal, with standard input from /dev/null
// and every signal at its default, and waits for it to end. Its standard
// error is errFd when that is not -1, this program's otherwise.
// An ending signal (SIGTERM, SIGINT, SIGHUP, ...) that arrives meanwhile is
// passed on to the child's group, which then has kChildGrace to end before
// what is left of it is killed; the signal stays noted for CheckSignals.
// Returns how the child ended, as a shell gives it: its exit status, 128 +
// the signal that ended it, or 127 when it could not be started.
int RunChild(const char* file, char* const argv[], int errFd = -1);

constexpr int kChildGraceMs = 2000;

}  // namespace platform
