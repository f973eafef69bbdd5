// Signal handling of the whole program, with or without the terminal: the
// ending signals only note themselves (CheckSignals turns that into an orderly
// end), the crash signals give the terminal back and die as they would have.
#include "platform/sys/signals.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/sys/host.h"
#include "platform/sys/programend.h"

namespace platform {

volatile int PendingSignal = 0;

namespace {

// Filled before Armed is set, so a handler never sees half of it.
struct CrashRestore {
  int fd = -1;
  termios modes{};
  char bytes[256] = {};
  size_t length = 0;
};
CrashRestore Saved;
volatile sig_atomic_t Armed = 0;
volatile sig_atomic_t ChildGroup = 0;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGALRM, SIGUSR1, SIGUSR2};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,
                                 SIGABRT, SIGQUIT, SIGXCPU, SIGSYS};

// Only async-signal-safe calls from here on.
void GiveTerminalBack() {
  if (!Armed) return;
  Armed = 0;
  tcsetattr(Saved.fd, TCSANOW, &Saved.modes);
  size_t done = 0;
  while (done < Saved.length) {
    ssize_t n = write(Saved.fd, Saved.bytes + done, Saved.length - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

void DieOf(int sig) {
  if (ChildGroup > 0) kill(-ChildGroup, SIGKILL);
  GiveTerminalBack();
  signal(sig, SIG_DFL);
  raise(sig);
}

// The first ending signal waits for the program to notice it; a second one
// means the program did not, and ends it at once.
void NoteSignal(int sig) {
  if (PendingSignal != 0) DieOf(sig);
  PendingSignal = sig;
}

void OnCrash(int sig) { DieOf(sig); }

void Handle(int sig, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(sig, &action, nullptr);
}

}  // namespace

void ArmCrashRestore(int fd, const termios& modes, std::string_view leaveBytes) {
  Armed = 0;
  Saved.fd = fd;
  Saved.modes = modes;
  Saved.length = std::min(leaveBytes.size(), sizeof Saved.bytes);
  std::memcpy(Saved.bytes, leaveBytes.data(), Saved.length);
  Armed = 1;
}

void DisarmCrashRestore() { Armed = 0; }

namespace {

// A hang-up that the program was started to ignore (nohup, a menu script's
// trap) stays ignored; a terminal that goes away still ends the run, as the
// terminal host finds its input gone.
bool StartedIgnoring(int sig) {
  struct sigaction found {};
  return sig == SIGHUP && sigaction(sig, nullptr, &found) == 0 && found.sa_handler == SIG_IGN;
}

}  // namespace
void SetChildGroup(pid_t group) { ChildGroup = static_cast<sig_atomic_t>(group); }

void InstallSignalHandlers() {
  // No SA_RESTART: a blocking read returns, so the signal is noticed soon.
  for (int sig : kEndingSignals)
    if (!StartedIgnoring(sig)) Handle(sig, NoteSignal, 0);
  for (int sig : kCrashSignals) Handle(sig, OnCrash, SA_RESETHAND | SA_NODEFER);
  // A file size limit gives a write error, a closed pipe an error; not death.
  signal(SIGXFSZ, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
}

void CheckSignals() {
  int sig = PendingSignal;
  if (sig == 0) return;
  PendingSignal = 0;
  throw ProgramEnd{128 + sig, ""};
}

}  // namespace platform
