// The one walk of a DOS name down to its final component, on descriptors.
//
// The walk starts at a descriptor of its starting directory (a mapped drive,
// for a name that begins with a separator the root of the current drive or,
// without one, the host's root, or the current directory) and opens each directory on the way
// relative to the last, never following a symbolic link by itself (O_NOFOLLOW); each DOS component
// is looked up in the very directory it opened, case-insensitively where its exact spelling is not
// there. A component that is a symbolic link is read through a descriptor of the link itself and
// followed only as the walk's rule allows; its target is walked the same way (an absolute target
// from the root, a relative one from the link's directory), at most 40 links in all. What the walk
// ends at is the descriptor of the final directory: whatever the caller does there, it does through
// that descriptor, so that nothing swapped in after the walk is ever reached by name.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "platform/dos/walkmemo.h"
#include "platform/dos/walkrules.h"

namespace dos {

struct Walked {
  // The final component's directory; the caller closes it. AT_FDCWD for the
  // current directory.
  int dirFd = -1;
  int fileFd = -1;  // kOpen: the file, opened O_RDONLY | O_NONBLOCK; the caller closes it
  // The host name in the existing spelling of every component that exists
  // and the given one of the rest, links as they are named.
  std::string spelled;
  // The host name of the final component, links replaced by their targets.
  std::string path;
  std::string name;  // the final component in dirFd; "." for a name that ends at a
                     // directory, empty for a name that names nothing ("")
  // dirFd belongs to the run's memo of directories (WalkMemo): the caller
  // does not close it (CloseWalkedDir knows).
  bool borrowed = false;
  // st holds what the walk found at the final component (no link), when it
  // looked there; a caller needs not look again.
  bool examined = false;
  struct stat st {};
};

// Closes the final directory of a walk, unless the run's memo holds it.
void CloseWalkedDir(Walked& walked);

// 0, or the DOS error number: 3 for a directory on the way that is missing
// (or no directory, or the drive unmapped, or more than 40 links), 5 for a
// link that the rule does not follow, else as the system's error gives it
// (fallback for a fault of the disk). Missing final components are no error
// but for kOpen (2). On failure nothing stays open, and spelled is completed
// with the rest of the name as given.
int WalkName(std::string_view dosName, LinkRule rule, FinalStep final, int fallback,
             Walked& walked);

}  // namespace dos
