#include "platform/pc/termcaps.h"

#include <curses.h>
#include <termios.h>
#include <unistd.h>

#include "platform/sys/syscalls.h"

namespace platform {

std::string Capability(const char* name) {
  char* s = tigetstr(name);
  return s && s != reinterpret_cast<char*>(-1) ? s : "";
}

void KeepInterruptKey(int fd) {
  termios modes;
  if (tcgetattr(fd, &modes) != 0) return;
  modes.c_lflag |= ISIG;
  modes.c_cc[VQUIT] = _POSIX_VDISABLE;
  modes.c_cc[VSUSP] = _POSIX_VDISABLE;
#ifdef VDSUSP
  modes.c_cc[VDSUSP] = _POSIX_VDISABLE;
#endif
  tcsetattr(fd, TCSADRAIN, &modes);
}

// A description without BE and BD (screen, linux, rxvt-unicode, the usual
// TERM inside tmux) gets the standard mode: a terminal that has it marks the
// paste, one that lacks it ignores the mode.
PasteMode PasteMode::OfTerminal() {
  PasteMode mode{Capability("BE"), Capability("BD")};
  if (mode.on.empty() || mode.off.empty()) mode = {"\x1B[?2004h", "\x1B[?2004l"};
  return mode;
}

void PasteMode::Set(bool enable) const {
  const std::string& bytes = enable ? on : off;
  if (!bytes.empty()) sys::Write(STDOUT_FILENO, bytes.data(), bytes.size());
}

}  // namespace platform
