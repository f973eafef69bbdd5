// The temporary files beside a target: their names, when an unnamed one
// cannot be had, and the removal of those that a run killed before its
// commit left behind.
#pragma once

#include <sys/types.h>

#include <string>

namespace dos {

// The name of the new file while it has one: beside the target, hidden, with
// the process id that a later run looks for
// (".<base>.pelorin-<pid>-<serial>.tmp").
std::string NamedTemporary(const std::string& base, unsigned serial);

// Opens a new file, for reading and writing with mode, under the first of
// base's temporary names of the serials first to last that is free in the
// directory dirFd; name gets that name. The descriptor, or -1 with errno
// set (EEXIST when every one of those names was taken) and name empty.
int OpenNamedTemporary(int dirFd, const std::string& base, unsigned first, unsigned last,
                       mode_t mode, std::string& name);

// Removes the temporary files of base in the directory dirFd whose process
// is gone. What cannot be read or removed stays; it does not stop the run.
void RemoveLeftovers(int dirFd, const std::string& base);

// The errors of an O_TMPFILE open that mean the file system cannot make an
// unnamed file (or the kernel does not know the flag): a named temporary
// serves instead.
bool NoUnnamedFiles(int e);

}  // namespace dos
