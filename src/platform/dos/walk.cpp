#include "platform/dos/walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "platform/dos/drives.h"
#include "platform/dos/errors.h"
#include "platform/dos/walkmemo.h"
#include "platform/sys/syscalls.h"

namespace dos {

namespace {

constexpr int kMostLinks = 40;  // as the system's own lookup allows
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr int kFileFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

std::string Join(const std::string& dir, std::string_view name) {
  std::string joined;
  joined.reserve(dir.size() + 1 + name.size());
  joined += dir;
  if (!dir.empty() && dir.back() != '/') joined += '/';
  joined += name;
  return joined;
}

// Drops the last component of a host name that holds no symbolic link.
void ParentOf(std::string& path) {
  bool above = path.empty() || path == ".." ||
               (path.size() >= 3 && path.compare(path.size() - 3, 3, "/..") == 0);
  if (above) {
    path = Join(path, "..");  // above the current directory
    return;
  }
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    path.clear();
  else
    path.erase(slash == 0 ? 1 : slash);
}

enum class Kind { kNone, kDirectory, kOther, kError };

// What an entry of a directory is; a symbolic link counts as what it points
// to (for the lookup only: the walk follows it by its own rule). A failure
// other than "not there" is kError: the entry may well be there.
// seen is set when st then holds the entry, which is no link.
Kind KindAt(int dirFd, const char* name, struct stat& st, bool& seen) {
  seen = false;
  if (sys::FStatAt(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT || errno == ENOTDIR ? Kind::kNone : Kind::kError;
  seen = !S_ISLNK(st.st_mode);
  if (!seen && sys::FStatAt(dirFd, name, &st, 0) != 0)
    return errno == ENOENT || errno == ENOTDIR ? Kind::kOther : Kind::kError;
  return S_ISDIR(st.st_mode) ? Kind::kDirectory : Kind::kOther;
}

// The entry of the directory that DOS would find for name: the exact
// spelling when it exists, else the first entry equal but for the case of
// ASCII letters. When wantDirectory, only a directory counts. Empty when
// there is none; kind tells what the entry found is. A name that could not
// be examined (a link the system would not follow, say) is taken as it is
// spelled: what is done with it then tells the error.
// seen and st are as KindAt gives them for the entry found.
std::string FindEntry(int dirFd, const std::string& name, bool wantDirectory, Kind& kind,
                      struct stat& st, bool& seen) {
  kind = KindAt(dirFd, name.c_str(), st, seen);
  if (kind == Kind::kError || kind == Kind::kDirectory || (kind == Kind::kOther && !wantDirectory))
    return name;
  DIR* d = sys::OpenDir(dirFd, ".");
  if (!d) return {};
  std::string found;
  while (dirent* e = sys::ReadDir(d)) {
    std::string_view entry(e->d_name);
    if (entry == name || !SameIgnoringCase(entry, name)) continue;
    kind = KindAt(dirFd, e->d_name, st, seen);
    if (kind == Kind::kNone || (wantDirectory && kind == Kind::kOther)) continue;
    found = entry;
    break;
  }
  sys::CloseDir(d);
  if (found.empty()) {
    kind = Kind::kNone;
    seen = false;
  }
  return found;
}

// A directory to walk on from: readable where it may be read (for the
// lookup), else only searchable.
int OpenDirectory(int at, const char* name) {
  int fd = sys::OpenAt(at, name, kDirectoryFlags);
  if (fd < 0 && errno == EACCES)
    fd = sys::OpenAt(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  return fd;
}

struct Part {
  std::string name;
  bool dos = false;   // of the DOS name (looked up letter case aside), not of a link's target
  bool last = false;  // the final component
};

class Walker {
 public:
  Walker(LinkRule rule, FinalStep final, int fallback, Walked& walked)
      : rule_(rule), final_(final), fallback_(fallback), w_(walked) {}

  int Run(std::string_view dosName) {
    int r = Start(dosName);
    while (r == kOk && !left_.empty()) {
      Part part = std::move(left_.back());
      left_.pop_back();
      if (part.dos && part.last) Remember();
      r = Step(part);
    }
    if (r != kOk) Fail();
    w_.borrowed = r == kOk && borrowed_;
    return r;
  }

 private:
  // Pushes the components of a name, the first one last; the final one of a
  // final name is marked.
  void Push(std::string_view name, bool dos, bool last) {
    std::size_t end = name.size();
    bool first = true;
    while (end > 0) {
      std::size_t stop = end;
      while (stop > 0 && !(IsDosSeparator(name[stop - 1]) && (dos || name[stop - 1] == '/')))
        --stop;
      if (end > stop) {
        left_.push_back({std::string(name.substr(stop, end - stop)), dos, last && first});
        first = false;
      }
      end = stop > 0 ? stop - 1 : 0;
    }
  }

  // The directory part of a DOS name, up to its final component (empty
  // when it has no final component or no directory part).
  static std::string_view DirectoryPart(std::string_view dosName) {
    std::size_t end = dosName.size();
    while (end > 0 && IsDosSeparator(dosName[end - 1])) --end;
    std::size_t start = end;
    while (start > 0 && !IsDosSeparator(dosName[start - 1])) --start;
    if (start == 2 && dosName[1] == ':') return {};  // "D:NAME": the drive's own directory
    return end > start ? dosName.substr(0, start) : std::string_view();
  }

  // Starts at the directory a walk of the same directory part ended at.
  bool StartRemembered(std::string_view dosName) {
    MemoOfRule* memo = MemoFor(rule_);
    std::string_view dir = DirectoryPart(dosName);
    if (!memo || dir.empty()) return false;
    memoKey_ = dir;
    auto found = memo->dirs.find(dir);
    if (found == memo->dirs.end()) return false;
    w_.dirFd = found->second.fd;
    w_.spelled = found->second.spelled;
    w_.path = found->second.path;
    borrowed_ = true;
    memoKey_ = {};
    Push(dosName.substr(dir.size()), true, true);
    return true;
  }

  // The walk is at the directory of the DOS name's final component: the memo
  // takes its descriptor, lent to the walk from here on.
  void Remember() {
    MemoOfRule* memo = MemoFor(rule_);
    if (!memo || memoKey_.empty() || borrowed_ || w_.dirFd < 0 || pinned_ >= 0) return;
    memo->dirs[std::string(std::exchange(memoKey_, {}))] = {w_.dirFd, w_.spelled, w_.path};
    borrowed_ = true;
  }

  // What the walk of the same name gives: the final component in the
  // remembered directory, examined.
  void RememberFinal(const std::string& entry) {
    MemoOfRule* memo = MemoFor(rule_);
    if (memo && borrowed_)
      memo->finals[std::string(dosName_)] = {entry, finalSt_, w_.dirFd, Join(w_.spelled, entry),
                                             Join(w_.path, entry)};
  }

  int Start(std::string_view dosName) {
    dosName_ = dosName;
    std::string base;
    std::string_view rest = dosName;
    if (dosName.find('\0') != std::string_view::npos) return kPathNotFound;
    if (StartRemembered(dosName)) return kOk;
    if (dosName.size() >= 2 && dosName[1] == ':') {
      base = DriveDirectory(dosName[0]);
      if (base.empty()) return kPathNotFound;
      rest = dosName.substr(2);
    } else if (!dosName.empty() && IsDosSeparator(dosName[0])) {
      base = DriveDirectory(CurrentDrive());  // the current drive's root
      if (base.empty()) base = "/";
    }
    w_.spelled = base;
    Push(rest, true, true);
    if (left_.empty()) {
      if (base.empty()) return kOk;         // names nothing
      left_.push_back({".", false, true});  // the starting directory itself
    }
    Push(base, false, false);  // the drive's directories are walked first
    // The current directory is the process's own: nothing can swap it, so
    // it needs no descriptor of its own.
    w_.dirFd = AT_FDCWD;
    if (base.empty() || base[0] != '/') return kOk;
    w_.path.assign(1, '/');
    return Move(OpenDirectory(AT_FDCWD, "/"));
  }

  int Step(const Part& part) {
    if (part.name == "." || part.name == "..") {
      if (part.dos) w_.spelled = Join(w_.spelled, part.name);
      if (part.name == "..") {
        if (int r = Move(OpenDirectory(w_.dirFd, ".."))) return r;
        ParentOf(w_.path);
      }
      return part.last ? Final(".") : kOk;
    }
    std::string entry = part.name;
    if (part.dos && !part.last) {
      // The directory of this very spelling is the one DOS would find.
      int fd = OpenDirectory(w_.dirFd, entry.c_str());
      if (fd >= 0) {
        w_.spelled = Join(w_.spelled, entry);
        w_.path = Join(w_.path, entry);
        return Move(fd);
      }
    }
    if (part.dos && part.last && final_ == FinalStep::kOpen) {
      // The exact spelling opened is the one DOS would find.
      int fd = sys::OpenAt(w_.dirFd, entry.c_str(), kFileFlags);
      if (fd >= 0) {
        w_.spelled = Join(w_.spelled, entry);
        w_.name = entry;
        w_.path = Join(w_.path, entry);
        w_.fileFd = fd;
        return kOk;
      }
    }
    if (part.dos) {
      Kind kind;
      bool seen = false;
      std::string found = FindEntry(w_.dirFd, part.name, !part.last, kind, finalSt_, seen);
      finalSeen_ = part.last && seen;
      if (finalSeen_) RememberFinal(found.empty() ? entry : found);
      if (!part.last && kind != Kind::kDirectory && kind != Kind::kError) return kPathNotFound;
      if (!found.empty()) entry = std::move(found);
      w_.spelled = Join(w_.spelled, entry);
    }
    return part.last ? Final(entry) : Enter(entry);
  }

  // The directory fd (or the error of its open) takes the place of the last.
  int Move(int fd) {
    if (fd < 0) return errno == ENOENT ? kPathNotFound : FromErrno(errno, fallback_);
    if (w_.dirFd >= 0 && !borrowed_) sys::Close(w_.dirFd);
    borrowed_ = false;
    w_.dirFd = fd;
    return kOk;
  }

  int Enter(const std::string& entry) {
    int fd = OpenDirectory(w_.dirFd, entry.c_str());
    if (fd < 0 && (errno == ELOOP || errno == ENOTDIR)) {
      // A symbolic link (followed below), or no directory.
      bool link = false;
      if (int r = Link(entry, false, link)) return r;
      if (link) return kOk;
      fd = -2;  // not a link: the directory that stands there since, or none
    }
    if (fd == -2) fd = ReopenHere();
    if (int r = Move(fd)) return r;
    w_.path = Join(w_.path, entry);
    return kOk;
  }

  // The directory that the link step found in place of a link: opened
  // through the descriptor it holds, so it is that very directory.
  int ReopenHere() {
    int at = std::exchange(pinned_, -1);
    if (at < 0) {
      errno = ENOTDIR;
      return -1;
    }
    int fd = sys::OpenAt(at, ".", kDirectoryFlags);
    if (fd < 0 && errno == EACCES) return at;  // searchable only: this one
    int e = errno;
    sys::Close(at);
    errno = e;
    return fd;
  }

  // Examines entry through a descriptor of its own. A symbolic link that the
  // rule allows is followed (link = true: its target's components are next);
  // anything else is left to the caller (link = false), a directory pinned.
  int Link(const std::string& entry, bool last, bool& link) {
    link = false;
    int at = sys::OpenAt(w_.dirFd, entry.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (at < 0) return errno == ENOENT && last ? kOk : Move(-1);
    struct stat st;
    if (sys::FStat(at, &st) != 0) {
      int e = errno;
      sys::Close(at);
      return FromErrno(e, fallback_);
    }
    if (!S_ISLNK(st.st_mode)) {
      if (S_ISDIR(st.st_mode))
        pinned_ = at;
      else
        sys::Close(at);
      return !S_ISDIR(st.st_mode) && !last ? kPathNotFound : kOk;
    }
    link = true;
    int r = Follow(at, st, last);
    sys::Close(at);
    return r;
  }

  int Allowed(const struct stat& link) {
    switch (rule_) {
      case LinkRule::kAny:
        return kOk;
      case LinkRule::kOwn:
        return link.st_uid == sys::GetEUid() || link.st_uid == 0 ? kOk : kAccessDenied;
      case LinkRule::kShared:
        break;
    }
    struct stat dir;
    if (sys::FStatAt(w_.dirFd, ".", &dir, 0) != 0) return FromErrno(errno, fallback_);
    bool shared = (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH);
    return !shared || link.st_uid == sys::GetEUid() || link.st_uid == dir.st_uid ? kOk
                                                                                 : kAccessDenied;
  }

  // Follows the link held open on linkFd: its target's components go next.
  int Follow(int linkFd, const struct stat& link, bool last) {
    finalSeen_ = false;
    if (int r = Allowed(link)) return r;
    if (++links_ > kMostLinks) return kPathNotFound;  // as ELOOP
    char target[4096];
    ssize_t n = sys::ReadLinkAt(linkFd, "", target, sizeof target);
    if (n < 0) return FromErrno(errno, fallback_);
    if (n == 0 || static_cast<std::size_t>(n) >= sizeof target) return kPathNotFound;
    std::string_view to(target, static_cast<std::size_t>(n));
    std::size_t before = left_.size();
    Push(to, false, last);
    if (last && left_.size() == before) left_.push_back({".", false, true});  // "/" alone
    if (to[0] != '/') return kOk;
    if (int r = Move(OpenDirectory(AT_FDCWD, "/"))) return r;
    w_.path.assign(1, '/');
    return kOk;
  }

  int Final(const std::string& entry) {
    w_.name = entry;
    w_.path = Join(w_.path, entry);
    switch (final_) {
      case FinalStep::kLookUp:
        Examined();
        return kOk;
      case FinalStep::kFollow:
        return FollowFinal(entry);
      case FinalStep::kOpen:
        return OpenFinal(entry);
    }
    return kOk;
  }

  void Unname() {
    ParentOf(w_.path);
    w_.name.clear();
  }

  // What the lookup of the final component found, for the caller.
  void Examined() {
    if (!finalSeen_) return;
    w_.examined = true;
    w_.st = finalSt_;
  }

  int FollowFinal(const std::string& entry) {
    if (finalSeen_) {  // no link: looked up just now
      Examined();
      return kOk;
    }
    struct stat st;
    if (sys::FStatAt(w_.dirFd, entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      return errno == ENOENT ? kOk : FromErrno(errno, fallback_);  // a file yet to be made
    if (!S_ISLNK(st.st_mode)) {
      w_.examined = true;
      w_.st = st;
      return kOk;
    }
    bool link = false;
    int r = LinkAtFinal(entry, link);
    if (!link) w_.path = Join(w_.path, w_.name = entry);  // what the caller finds there now
    return r;
  }

  // The link step at the final component, whose name the walk gives up
  // until it knows what stands there; no directory found there stays pinned.
  int LinkAtFinal(const std::string& entry, bool& link) {
    Unname();
    int r = Link(entry, true, link);
    if (pinned_ >= 0) sys::Close(std::exchange(pinned_, -1));
    return r;
  }

  int OpenFinal(const std::string& entry) {
    for (;;) {
      int fd = sys::OpenAt(w_.dirFd, entry.c_str(), kFileFlags);
      if (fd >= 0) {
        w_.fileFd = fd;
        return kOk;
      }
      // A file that is there but cannot be opened for a fault of the disk is
      // no missing file.
      if (errno != ELOOP) return FromErrno(errno, fallback_);
      bool link = false;
      if (int r = LinkAtFinal(entry, link); r || link) return r;
      // No link any more: what stands there now is opened.
      if (++links_ > kMostLinks) return kPathNotFound;
      w_.path = Join(w_.path, w_.name = entry);
    }
  }

  // Nothing stays open; the name as given completes what was found.
  void Fail() {
    if (borrowed_) w_.dirFd = -1;
    for (int* fd : {&w_.dirFd, &w_.fileFd, &pinned_})
      if (*fd >= 0) sys::Close(std::exchange(*fd, -1));
    for (auto it = left_.rbegin(); it != left_.rend(); ++it)
      if (it->dos) w_.spelled = Join(w_.spelled, it->name);
  }

  LinkRule rule_;
  FinalStep final_;
  int fallback_;
  Walked& w_;
  std::vector<Part> left_;  // the components still to walk, the next one last
  int links_ = 0;
  int pinned_ = -1;           // a directory found by the link step in place of a link
  bool borrowed_ = false;     // w_.dirFd is the memo's
  std::string_view memoKey_;  // the directory part to remember, when there is a memo
  std::string_view dosName_;
  bool finalSeen_ = false;  // finalSt_ holds the final component (no link)
  struct stat finalSt_ {};
};

// The walk of a name walked before in this run, looked up where the walk
// would have looked: false when there is none.
bool WalkedBefore(std::string_view dosName, LinkRule rule, FinalStep final, Walked& walked) {
  MemoOfRule* memo = final == FinalStep::kOpen ? nullptr : MemoFor(rule);
  if (!memo) return false;
  auto found = memo->finals.find(dosName);
  if (found == memo->finals.end()) return false;
  const MemoFinal& at = found->second;
  walked.dirFd = at.dirFd;
  walked.borrowed = true;
  walked.spelled = at.spelled;
  walked.path = at.path;
  walked.name = at.entry;
  walked.examined = true;
  walked.st = at.st;
  return true;
}

}  // namespace

void CloseWalkedDir(Walked& walked) {
  if (walked.dirFd >= 0 && !walked.borrowed) sys::Close(walked.dirFd);
  walked.dirFd = -1;
}

int WalkName(std::string_view dosName, LinkRule rule, FinalStep final, int fallback,
             Walked& walked) {
  walked = Walked();
  if (WalkedBefore(dosName, rule, final, walked)) return kOk;
  return Walker(rule, final, fallback, walked).Run(dosName);
}

}  // namespace dos
