// The directory search for one name: the directories searched, cached by
// their identity within a budget of bytes, and the plan of those to come.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/direntries.h"
#include "platform/dos/readahead.h"

namespace dos {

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
  bool Has(std::string_view name) const { return entries_ && Contains(*entries_, name); }

 private:
  friend DirectoryFiles FilesOf(std::string_view dirName);
  std::shared_ptr<const DirEntries> entries_;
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
// threads read them ahead (readahead.h), holding together at most the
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

// How many directories read ahead have been used so far (never reset).
uint64_t DirectoriesUsedAhead();

}  // namespace dos
