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

namespace dos {

enum class LinkRule {
  kAny,     // every link is followed (the names of the directory search)
  kShared,  // a file read: in a world-writable sticky directory a link is
            // followed only when it belongs to this user or to the
            // directory's owner; elsewhere every link is (the kernel's rule)
  kOwn,     // a file written: a link anywhere is followed only when it
            // belongs to this user or to root
};

enum class FinalStep {
  kLookUp,  // the final component is looked up, a link there not followed
  kFollow,  // a link there is followed by the rule
  kOpen,    // the final file is opened for reading, a link followed by the rule
};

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

// While one lives, on the thread that made it, the directories on the way
// to the files that are read (rules kAny and kShared) are walked once: a
// later walk of a name whose directory part is spelled the same, under the
// same rule, starts at the descriptor the first one ended at and looks up
// only the final component there, and a walk of the very same name takes
// what the first found there (until ForgetFinalLookups). Names that are
// written (kOwn) are walked whole every time. The descriptors close with it.
class WalkMemo {
 public:
  WalkMemo();
  ~WalkMemo();
  WalkMemo(const WalkMemo&) = delete;
  WalkMemo& operator=(const WalkMemo&) = delete;

 private:
  bool owner_ = false;  // the memo in use is this one's
};

// What the walks found at final components of that host name (letter case
// aside) is forgotten: a file written in the run changes it. The
// replacement of a file calls it when it makes or puts one in place.
void ForgetFinalLookups(std::string_view entry);

// 0, or the DOS error number: 3 for a directory on the way that is missing
// (or no directory, or the drive unmapped, or more than 40 links), 5 for a
// link that the rule does not follow, else as the system's error gives it
// (fallback for a fault of the disk). Missing final components are no error
// but for kOpen (2). On failure nothing stays open, and spelled is completed
// with the rest of the name as given.
int WalkName(std::string_view dosName, LinkRule rule, FinalStep final, int fallback,
             Walked& walked);

}  // namespace dos
