// What a child program writes to its standard error while the screens are
// up: the terminal would show it on the screen the program draws, and the
// screen's end would wipe it. It is kept in an unnamed file instead and told
// to the user with the run's other messages, once the terminal is given back.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// At most this much of a child's standard error is told.
constexpr std::size_t kKeptErrorBytes = 64 * 1024;

// An unnamed file for the child's standard error when the host is
// interactive; -1 when the child is to write to this program's standard
// error as it comes (no terminal: a batch run from cron), or when no such
// file can be made.
int OpenChildErrors();

// The lines written to fd (one of OpenChildErrors), without their line
// ends; past kKeptErrorBytes a last line says how much was cut. Closes fd;
// none for -1.
std::vector<std::string> TakeChildErrors(int fd);

}  // namespace platform
