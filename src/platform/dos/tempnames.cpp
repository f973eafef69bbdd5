/*
 * Names, opens and clears away the hidden temporary files that stand beside a target. The
 * creator's process id is part of each name and ties the two halves together: OpenNamedTemporary
 * puts it there, and RemoveLeftovers reads it back to ask whether that process still exists. A
 * change to the name's format must therefore be made in both NamedTemporary and TemporaryOwner.
 */
#include "platform/dos/tempnames.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "platform/sys/syscalls.h"

namespace dos {

namespace {

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

constexpr std::string_view kTag = "pelorin-";

// What every temporary name of base begins with: ".<base>.".
std::string TemporaryPrefix(const std::string& base) { return "." + base.substr(0, 200) + "."; }

// The process id of a temporary name of base (".<base>.pelorin-<pid>-<n>.tmp",
// the tag "pelorin-" there or not), given the prefix of base's names; 0 for
// any other name.
pid_t TemporaryOwner(std::string_view entry, const std::string& prefix) {
  if (entry.substr(0, prefix.size()) != prefix || !EndsWith(entry, ".tmp")) return 0;
  std::string_view rest = entry.substr(prefix.size(), entry.size() - prefix.size() - 4);
  if (rest.substr(0, kTag.size()) == kTag) rest.remove_prefix(kTag.size());
  // At most 9 digits, so the number fits both stol and pid_t.
  auto digits = [](std::string_view t) {
    return !t.empty() && t.size() <= 9 && t.find_first_not_of("0123456789") == std::string::npos;
  };
  // For base "list", the entry ".list.pelorin-4711-3.tmp" has left "4711-3" here, so the owner is
  // 4711.
  std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos || !digits(rest.substr(0, dash)) ||
      !digits(rest.substr(dash + 1)))
    return 0;
  return static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))));
}

}  // namespace

std::string NamedTemporary(const std::string& base, unsigned serial) {
  return TemporaryPrefix(base) + std::string(kTag) + std::to_string(sys::GetPid()) + "-" +
         std::to_string(serial) + ".tmp";
}

int OpenNamedTemporary(int dirFd, const std::string& base, unsigned first, unsigned last,
                       mode_t mode, std::string& name) {
  for (unsigned serial = first; serial <= last; ++serial) {
    name = NamedTemporary(base, serial);
    // O_EXCL refuses a name already there, even a symbolic link, so no existing file is opened;
    // only that refusal moves on to the next serial.
    int fd = sys::OpenAt(dirFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  name.clear();
  return -1;
}

void RemoveLeftovers(int dirFd, const std::string& base) {
  DIR* d = sys::OpenDir(dirFd, ".");
  if (!d) return;
  std::vector<std::string> gone;
  const std::string prefix = TemporaryPrefix(base);
  while (dirent* e = sys::ReadDir(d)) {
    pid_t owner = TemporaryOwner(e->d_name, prefix);
    if (owner <= 0 || owner == sys::GetPid()) continue;
    // Signal 0 only probes. EPERM means the process lives under another user, so ESRCH alone marks
    // its file as left over.
    if (sys::Kill(owner, 0) != 0 && errno == ESRCH) gone.emplace_back(e->d_name);
  }
  sys::CloseDir(d);
  // Removed only after the listing is done, so that this loop does not change the directory while
  // it is being read.
  for (const std::string& name : gone) {
    struct stat st;
    if (sys::FStatAt(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      sys::UnlinkAt(dirFd, name.c_str(), 0);
  }
}

bool NoUnnamedFiles(int e) { return e == EOPNOTSUPP || e == EISDIR || e == EINVAL; }

}  // namespace dos
