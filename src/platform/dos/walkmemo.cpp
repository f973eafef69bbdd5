/*
 * Keeps one process-wide memo, made and freed by the outermost WalkMemo; nested ones own nothing.
 * MemoFor gives out its tables only on the thread that made it, and none for kOwn.
 */
#include "platform/dos/walkmemo.h"

#include <iterator>
#include <utility>

#include "platform/dos/drives.h"
#include "platform/sys/syscalls.h"

namespace dos {

namespace {

Memo* TheMemo = nullptr;

}  // namespace

MemoOfRule* MemoFor(LinkRule rule) {
  if (!TheMemo || rule == LinkRule::kOwn || TheMemo->thread != std::this_thread::get_id())
    return nullptr;
  return &TheMemo->rules[rule == LinkRule::kAny ? 0 : 1];
}

void ForgetFinalLookups(std::string_view entry) {
  if (!TheMemo) return;
  for (MemoOfRule& memo : TheMemo->rules) {
    auto& finals = memo.finals;
    // erase already returns the next iterator, so the loop header must not advance it.
    for (auto it = finals.begin(); it != finals.end();)
      it = SameIgnoringCase(it->second.entry, entry) ? finals.erase(it) : std::next(it);
  }
}

WalkMemo::WalkMemo() {
  if (TheMemo) return;  // the outer one serves
  TheMemo = new Memo;
  TheMemo->thread = std::this_thread::get_id();
  owner_ = true;
}

WalkMemo::~WalkMemo() {
  if (!owner_) return;
  // The dirFd in finals repeats a descriptor held in dirs, so only dirs is closed.
  for (MemoOfRule& memo : TheMemo->rules)
    for (auto& [key, dir] : memo.dirs)
      if (dir.fd >= 0) sys::Close(dir.fd);
  delete std::exchange(TheMemo, nullptr);
}

}  // namespace dos
