// DOS services besides files: the date, the directory search for one name,
// the environment and the command interpreter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"

namespace dos {

// Today's local date with its day of the week (from the host; fixed in tests).
platform::Date Today();
// The local date of the system clock.
platform::Date SystemDate();

// Searches the DOS directory dirName ("" = current directory, with or without
// a trailing separator) for one file name, matched case-insensitively and
// literally (no wildcards). True only for a regular file that is not hidden
// (its name does not begin with "."). A name holding a separator, or "." or
// "..", is never found. Each directory (keyed by the host directory, so other
// spellings share it) is read at most once until ForgetDirectories() (called
// at the start of every list run), as long as the cache keeps it.
bool FindFile(std::string_view dirName, std::string_view name);
// The files of a directory as FindFile finds them, for searches made on any
// thread: FilesOf(dirName) looks the directory up as FindFile(dirName, ...)
// does, at that moment, and Has(name) then answers as FindFile would. Each
// holds its entries for as long as it lives. An empty one has no file.
class DirectoryFiles {
 public:
  bool Has(std::string_view name) const;

 private:
  friend DirectoryFiles FilesOf(std::string_view dirName);
  // Why the last FindFile or FilesOf of dirName found no file at all for
  // another reason than the directory's not being there (which means its
  // files are offline): its drive is not mapped, it may not be read, it is no
  // directory, an I/O error. error is the DOS error number (0: no such
  // reason, or the directory was not looked up since ForgetDirectories), and
  // reason says it in a few words ("permission denied", "drive D: is not
  // mapped (set PELORIN_DRIVE_D)"). For the thread that searches.
  struct DirectoryTrouble {
    int error = 0;
    std::string reason;
  };
  DirectoryTrouble DirectoryProblem(std::string_view dirName);
  std::shared_ptr<const void> entries_;
};
DirectoryFiles FilesOf(std::string_view dirName);
// Why the last FindFile or FilesOf of dirName found no file at all for
// another reason than the directory's not being there (which means its
// files are offline): its drive is not mapped, it may not be read, it is no
// directory, an I/O error. error is the DOS error number (0: no such
// reason, or the directory was not looked up since ForgetDirectories), and
// reason says it in a few words ("permission denied", "drive D: is not
// mapped (set PELORIN_DRIVE_D)"). For the thread that searches.
struct DirectoryTrouble {
  int error = 0;
  std::string reason;
};
DirectoryTrouble DirectoryProblem(std::string_view dirName);
// Forgets the directories read, and ends a plan (below).
void ForgetDirectories();
// The directories cached together hold about this many bytes at most (256 KiB);
// past it the least recently used is dropped and read again when asked for.
// Also forgets the directories.
void SetDirectoryCacheBudget(std::size_t bytes);

// The directories that the coming searches will go through, in the order of
// their first search (a name may come again). Until the plan ends, a few
// threads of this module read them ahead, holding together at most the
// read-ahead budget of bytes besides the next directory to be searched. The
// answers of FindFile stay those of a search without a plan: a directory read
// ahead is used only when, at its first search, it is still the directory it
// was and unchanged since (its stamp), and it had not changed for a while
// before (see SetDirectorySettle); any other is read then, as without a plan.
// dataFiles, when given, are the files (DOS names) read whole before the
// search of the directory of the same index; the disk is asked for them
// ahead as well, while the directories are read ahead. A plan ends with
// EndDirectoryPlan(), ForgetDirectories() or the next plan; its threads are
// stopped and joined then (or by the run's Background, should it end
// first). They are started through the run's Background, as many as its
// budget allows (none without one), take no signal and never throw.
void PlanDirectories(const std::vector<std::string>& dirNames,
                     const std::vector<std::string>& dataFiles = {});
void EndDirectoryPlan();

// A plan for the scope: ended however the scope is left.
class DirectoryPlan {
 public:
  explicit DirectoryPlan(const std::vector<std::string>& dirNames,
                         const std::vector<std::string>& dataFiles = {}) {
    PlanDirectories(dirNames, dataFiles);
  }
  ~DirectoryPlan() { EndDirectoryPlan(); }
  DirectoryPlan(const DirectoryPlan&) = delete;
  DirectoryPlan& operator=(const DirectoryPlan&) = delete;
};

// The read-ahead's budget in bytes and number of reader threads (-1: as many
// as the run's Background allows; 0: no read-ahead); the readers hold no more
// than a few directories ahead, within the budget; with data files one more
// thread asks the disk for them. Applies to the next plan.
constexpr std::size_t kReadAheadBudget = 4 << 20;
void SetReadAhead(std::size_t budgetBytes, int threads);
// A directory whose stamp changed less than this long before it is read
// ahead (3 s; tests set 0) is read at its first search instead: a change
// within one tick of the file system's clock would otherwise go unseen.
void SetDirectorySettle(int64_t ns);
// How many directories read ahead have been used so far, and how many have
// been read ahead whole (never reset).
uint64_t DirectoriesUsedAhead();
uint64_t DirectoriesReadAhead();

// What a file or directory looked like: enough to tell whether it changed.
struct FileStamp {
  bool exists = false;
  uint64_t dev = 0, ino = 0, size = 0;
  int64_t mtimeNs = 0, ctimeNs = 0;
  bool operator==(const FileStamp&) const = default;
};
// The stamp of a DOS file or directory name (a trailing separator allowed;
// "" is the current directory). exists is false when it cannot be found.
FileStamp StampOf(std::string_view dosName);
// Whether a DOS name names a directory (through a symbolic link too).
bool IsDirectory(std::string_view dosName);
// The system clock, in nanoseconds since 1970.
int64_t ClockNs();

// An environment variable; empty when not set.
std::string GetEnv(std::string_view name);

// Runs "<interpreter> -c <command> >/dev/null" and waits for it, through
// platform::RunChild: in a process group of its own, with no terminal input
// (standard input from /dev/null), ended with its group by a signal that
// ends the program, which then ends too (CheckSignals). The screen stays
// meanwhile. The interpreter is COMSPEC when set, else /bin/sh. Returns how
// the child ended, as a shell gives it: its exit status, 128 + the signal
// that ended it, or 127 when it could not be started.
int RunCommandInterpreter(std::string_view command);

}  // namespace dos
