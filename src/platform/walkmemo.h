// What the walks of a run remember while a WalkMemo lives: the directories
// they ended at and what they found at final components (for walk.cpp).
#pragma once

#include <sys/stat.h>

#include <map>
#include <string>
#include <thread>
#include <utility>

#include "platform/walk.h"

namespace dos {

// The directories that the walks of a run ended at, by rule and by the
// directory part of the DOS name as given.
struct MemoDir {
  int fd = -1;
  std::string spelled, path;
};
// What the lookup of a final component found there: its spelling and what
// it is (no link).
struct MemoFinal {
  std::string entry;
  struct stat st {};
};
struct Memo {
  std::thread::id thread;
  std::map<std::pair<LinkRule, std::string>, MemoDir> dirs;
  // By rule and the whole DOS name: looked up in a remembered directory.
  std::map<std::pair<LinkRule, std::string>, MemoFinal> finals;
};

// The memo for a walk under rule on this thread, or nullptr.
Memo* MemoFor(LinkRule rule);

}  // namespace dos
