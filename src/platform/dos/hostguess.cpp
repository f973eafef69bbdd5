// The guesses of where DOS names lie on the host, and their opening.
#include "platform/dos/hostguess.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/dos/drives.h"
#include "platform/sys/syscalls.h"

namespace dos {

HostGuess GuessHost(std::string_view dosName) {
  HostGuess guess;
  std::string_view rest = dosName;
  if (dosName.size() >= 2 && dosName[1] == ':') {
    std::string mapped = DriveDirectory(dosName[0]);
    if (mapped.empty()) return guess;
    guess.path = mapped + "/";
    rest = dosName.substr(2);
  } else if (!dosName.empty() && IsDosSeparator(dosName[0])) {
    guess.path = DriveDirectory(CurrentDrive());
  }
  // Taken before the rest is added, so the drive's part keeps its spelling. If C: maps to "/bbs",
  // "C:\FILES" gives "/bbs//FILES" with fixed 5; the host reads the double slash as one.
  guess.fixed = guess.path.size();
  for (char c : rest) guess.path += c == '\\' ? '/' : c;
  if (guess.path.empty()) guess.path.push_back('.');
  return guess;
}

int OpenGuess(const HostGuess& guess, int flags) {
  char path[4096];
  std::size_t n = guess.path.size();
  // An empty path is an unmapped drive. The longest path taken is 4095 bytes, which leaves room
  // for the NUL.
  if (n == 0 || n >= sizeof path) return -1;
  for (int spelling = 0; spelling < 3; ++spelling) {
    bool respelled = false;
    for (std::size_t i = 0; i < n; ++i) {
      char c = guess.path[i];
      if (i >= guess.fixed && spelling == 1 && c >= 'A' && c <= 'Z') c += 'a' - 'A';
      if (i >= guess.fixed && spelling == 2 && c >= 'a' && c <= 'z') c -= 'a' - 'A';
      respelled |= c != guess.path[i];
      path[i] = c;
    }
    path[n] = '\0';
    // A spelling that changed no letter is the path that was just not found, so it is not tried
    // again.
    if (spelling > 0 && !respelled) continue;
    int fd = sys::Open(path, flags | O_CLOEXEC);
    // Only a missing name leads to the next spelling; any other error ends the tries with -1.
    if (fd >= 0 || errno != ENOENT) return fd;
  }
  return -1;
}

}  // namespace dos
