// What the walks of a run remember while a WalkMemo lives: the directories
// they ended at and what they found at final components (for walk.cpp).
#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "platform/walk.h"

namespace dos {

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
