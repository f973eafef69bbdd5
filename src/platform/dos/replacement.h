// The replacement of a file by a new one, put in place whole once complete.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>

namespace dos {

// The file that replaces a target once complete, for RecordFile and
// TextWriter. Where the file system allows, it has no name until the commit
// links it beside the target and renames it over the target, so that a run
// killed at any point leaves nothing behind; elsewhere it is created under a
// name that carries the process id (".<name>.pelorin-<pid>-<n>.tmp"), and a
// later replacement of the same target removes those whose process is gone.
// The target's final component, and each directory on the way, is followed
// through a symbolic link only when the link belongs to this user or to root;
// otherwise the create is refused (5). The new file is made, put in place and
// flushed through the descriptor of the directory that the walk ended at. It
// takes the old file's mode, and its owner only when platform::KeepsOwner
// says so; otherwise it is the run user's, without write for group and
// others; never a setuid, setgid or sticky bit.
//
// Its states, and what each holds open:
//   "nothing"              nothing open (before Create, after Commit or Discard)
//   "unnamed file open"    the directory and the new file, which has no name
//   "named temporary open" the directory and the new file, under a temporary name
//   "linked"               in Commit: the unnamed file flushed and linked under a
//                          temporary name (or, with no target there, under the
//                          target's own name: then it is placed already)
//   "placed"               in Commit: renamed over the target, the directory
//                          then flushed; back to "nothing"
// Create goes from "nothing" to one of the two open states (or stays at
// "nothing" on failure); Discard goes from any state short of "placed" back
// to "nothing", removing the temporary name, so the target stays as it was.
class Replacement {
 public:
  Replacement() = default;
  ~Replacement() { Discard(); }
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  // Resolves dosName to path and opens the new file; Fd() then writes it.
  int Create(std::string_view dosName, std::string& path);
  // What Create would say of dosName's place, without making anything: the
  // walk to its directory, the target there (a plain file that may be
  // written, or none), and whether this user may make files in that
  // directory. wholeFile false: only the walk and the directory (for a file
  // that another program writes).
  static int Check(std::string_view dosName, bool wholeFile = true);
  // Flushes the new file, puts it in place and flushes the directory. 101
  // when a flush or the placing fails: before the placing the target stays
  // as it was, after it (the directory's flush) the new file stands in its
  // place.
  int Commit();
  void Discard();  // drops the new file and leaves the target as it was
  bool Active() const { return dirFd_ >= 0; }
  int Fd() const { return fd_; }                     // the new file, while active
  int DirFd() const { return dirFd_; }               // the target's directory, while active
  const std::string& Base() const { return base_; }  // the target's name in it

 private:
  int FindTarget(std::string_view dosName, std::string& path);
  int ExamineTarget(std::string_view dosName, struct stat& st);
  int OpenUnnamed();
  int OpenNamed();
  int KeepOwnerAndMode(const struct stat& st, std::string_view dosName);
  int FlushFile();
  int LinkUnnamed();
  int PlaceOverTarget(int& old);
  int FlushDirectory(int old);

  int fd_ = -1;          // the new file
  int dirFd_ = -1;       // the target's directory
  off_t oldSize_ = 0;    // the size of the file replaced, when there is one
  std::string base_;     // the target's name in it
  std::string tmpName_;  // the named file's name, while it exists
  bool unnamed_ = false;
  bool existed_ = false;
};

}  // namespace dos
