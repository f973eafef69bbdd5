/*
 * Keeps one memo of walked directories and final lookups for the process: the outermost WalkMemo
 * makes it, MemoFor lends it to walks on the same thread, and that WalkMemo closes its descriptors
 * and frees it.
 */
#include "platform/walkmemo.h"

#include <iterator>

#include "platform/drives.h"
#include "platform/syscalls.h"

namespace dos {

namespace {

Memo* TheMemo = nullptr;

}  // namespace

Memo* MemoFor(LinkRule rule) {
  if (!TheMemo || rule == LinkRule::kOwn || TheMemo->thread != std::this_thread::get_id())
    return nullptr;
  return TheMemo;
}

void ForgetFinalLookups(std::string_view entry) {
  if (!TheMemo) return;
  auto& finals = TheMemo->finals;
  // Several DOS names can lead to one host entry, so the whole map is scanned.
  for (auto it = finals.begin(); it != finals.end();)
    it = SameIgnoringCase(it->second.entry, entry) ? finals.erase(it) : std::next(it);
}

WalkMemo::WalkMemo() {
  if (TheMemo) return;  // the outer one serves
  TheMemo = new Memo;
  TheMemo->thread = std::this_thread::get_id();
  owner_ = true;
}

WalkMemo::~WalkMemo() {
  if (!owner_) return;
  for (auto& [key, dir] : TheMemo->dirs)
    if (dir.fd >= 0) sys::Close(dir.fd);
  delete std::exchange(TheMemo, nullptr);
}

}  // namespace dos
