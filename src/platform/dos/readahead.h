// The read-ahead of a plan of directories: reader threads, started through
// the run's Background, read the planned directories ahead of the searching
// thread and ask the disk for the data files read along the way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos/direntries.h"
#include "platform/dos/filestamp.h"

namespace dos {

// The read-ahead's budget in bytes and number of reader threads (-1: as many
// as the run's Background allows; 0: no read-ahead); the readers hold no more
// than a few directories ahead, within the budget; with data files one more
// thread asks the disk for them. Applies to the next plan.
constexpr std::size_t kReadAheadBudget = 4 << 20;
void SetReadAhead(std::size_t budgetBytes, int threads);
// A directory whose stamp changed less than this long before it is read
// ahead (3 s unless set) is read at its first search instead: a change
// within one tick of the file system's clock would otherwise go unseen.
void SetDirectorySettle(int64_t ns);
// How many directories have been read ahead whole (never reset).
uint64_t DirectoriesReadAhead();

// Starts reading ahead the directories dirNames, in their order, with the
// data files (see PlanDirectories), leaving out those for which known says
// true. Ends the read-ahead running before.
void StartReadAhead(const std::vector<std::string>& dirNames,
                    const std::vector<std::string>& dataFiles,
                    const std::function<bool(const std::string&)>& known);
// Stops and joins the read-ahead's threads (should the run's Background not
// have done so first).
void EndDirectoryPlan();

// What the searching thread gets of a directory read ahead.
struct TakenAhead {
  FileStamp stamp;  // taken before the entries were read
  DirEntries entries;
};
// The directory read ahead for a DOS name at its first search; false when
// there is none (not planned, not read, or not readable then). The planned
// directories before it are passed by.
bool TakeReadAhead(const std::string& dosName, TakenAhead& out);
// Entries the searching thread is done with, given back to the system by a
// reader while there are readers, else now.
void GiveBackEntries(DirEntries&& entries);

}  // namespace dos
