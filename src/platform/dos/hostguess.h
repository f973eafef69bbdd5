// Where a DOS name probably lies on the host, guessed without looking: for
// the read-ahead's threads, which open what they read by the guess alone.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dos {

// Where a DOS name probably lies on the host: the name as spelled (after
// its drive), or all in small or all in capital letters. The readers go by
// this guess alone, with the system's calls themselves; the search then
// checks that what they read is the very directory it resolved the name to.
struct HostGuess {
  std::string path;
  std::size_t fixed = 0;  // the mapped drive's part, never respelled
};

// The guess for a DOS name; an empty path for a drive that is not mapped.
HostGuess GuessHost(std::string_view dosName);

// Opens the guessed path in one of its spellings; -1 when none opens. (On
// the stack: a reader thread takes nothing from the heap.)
int OpenGuess(const HostGuess& guess, int flags);

}  // namespace dos
