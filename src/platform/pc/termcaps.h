// What the terminal's description and line modes offer the terminal host:
// string capabilities, the interrupt key, and the bracketed paste mode.
#pragma once

#include <string>

namespace platform {

// A string capability of the terminal's description, or "" without it.
std::string Capability(const char* name);

// Raw mode but for the interrupt key: Ctrl+C sends SIGINT, which the program
// notes and ends on at its next look, whether it waits for a key or is busy.
// The quit and suspend keys stay off, so Ctrl+\ and Ctrl+Z arrive as keys
// (Ctrl+Z suspends the program where it reads keys, with the screen given
// back first).
void KeepInterruptKey(int fd);

// Bracketed paste, as the terminal's description gives it or else the
// standard "ESC [ ? 2004 h/l": pasted text then comes marked, and can never
// act as keys.
struct PasteMode {
  std::string on, off;
  static PasteMode OfTerminal();
  // Written straight to the terminal, in whatever state the library has it.
  void Set(bool enable) const;
};

}  // namespace platform
