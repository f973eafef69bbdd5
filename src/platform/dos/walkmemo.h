// What the walks of a run remember while a WalkMemo lives: the directories
// they ended at and what they found at final components (the memo's inside
// is for walk.cpp).
#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "platform/dos/walkrules.h"

namespace dos {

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

// The directories that the walks of a run ended at, by the directory part
// of the DOS name as given.
struct MemoDir {
  int fd = -1;
  std::string spelled, path;
};
// What the lookup of a final component found in a remembered directory: its
// spelling and what it is (no link), and the walk's answer for it whole.
struct MemoFinal {
  std::string entry;
  struct stat st {};
  int dirFd = -1;             // the remembered directory's
  std::string spelled, path;  // of the final component
};
// Looked up by a string_view, without a string made for it.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>()(text);
  }
};
template <typename T>
using TextMap = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;
// One of each for the rules remembered (kAny and kShared).
struct MemoOfRule {
  TextMap<MemoDir> dirs;
  TextMap<MemoFinal> finals;  // by the whole DOS name
};
struct Memo {
  std::thread::id thread;
  MemoOfRule rules[2];
};

// The memo for a walk under rule on this thread, or nullptr.
MemoOfRule* MemoFor(LinkRule rule);

}  // namespace dos
