// The temporary files beside a target: their names, when an unnamed one
// cannot be had, and the removal of those that a run killed before its
// commit left behind.
#pragma once

#include <string>

namespace dos {

// The name of the new file while it has one: beside the target, hidden, with
// the process id that a later run looks for
// (".<base>.pelorin-<pid>-<serial>.tmp").
std::string NamedTemporary(const std::string& base, unsigned serial);

// Removes the temporary files of base in the directory dirFd whose process
// is gone. What cannot be read or removed stays; it does not stop the run.
void RemoveLeftovers(int dirFd, const std::string& base);

// The errors of an O_TMPFILE open that mean the file system cannot make an
// unnamed file (or the kernel does not know the flag): a named temporary
// serves instead.
bool NoUnnamedFiles(int e);

}  // namespace dos
