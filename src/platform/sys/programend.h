// The program's one way of ending early: every end (the orderly shut-down,
// the run-time error stop, a signal) unwinds to the program entry as a
// ProgramEnd, so that a test can run the whole program in-process and see
// how it ended.
#pragma once

#include <string>

// Thrown to end the program; caught only at the program entry.
struct ProgramEnd {
  int status = 0;
  std::string message;   // for stderr, after the terminal is given back; may be empty
  bool orderly = false;  // the shut-down: screen cleared and cursor given back first
  // The report of a file error (the run-time error stop, or the fatal file
  // report before the shut-down) in code page 437, the same text as the
  // message, for the screen; empty for every other end.
  std::string fileError = {};
  // The sysop gave up waiting for the run lock in the setup screens: only
  // that list run ends.
  bool givenUp = false;
};
