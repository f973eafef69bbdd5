// One file of a .dir file in a list: its age, whether its download copy is
// there, and how its line shows.
#pragma once

#include <cstdint>
#include <string_view>

#include "bbs/records.h"
#include "lists/layout.h"
#include "lists/listrun.h"
#include "platform/dircache.h"
#include "platform/types.h"

// How one file shows in a list, and whether it is listed at all.
struct FileLine {
  bool listed = false;
  bool searched = false;  // online tells what the search found
  bool online = false;
  SizeMark mark = SizeMark::kSize;
  std::string_view name;  // in the record, or in buffer
  char buffer[sizeof FileRecord::FileName.text];
};

// The file's age in days on the run's today (negative: dated after it).
int16_t Age(const ListRun& run, const FileRecord& file);
// The directory that the files of a DownloadPath are searched in.
ShortString SearchedDirectory(const ShortString& downloadPath);

// Where the files of an area are searched: the files of the SearchedDirectory
// of its DownloadPath, and whether a name is looked up among them as it is
// (the DownloadPath is empty or ends in a separator), as nearly always.
struct SearchPlace {
  SearchPlace() = default;
  explicit SearchPlace(const ShortString& path);
  ShortString downloadPath;
  dos::DirectoryFiles files;
  bool direct = true;
};
// Whether DownloadPath followed by the name finds a file among files, those
// of the SearchedDirectory of DownloadPath.
bool Online(const dos::DirectoryFiles& files, const ShortString& downloadPath,
            std::string_view name);
// Whether a file's line depends on its presence: one not validated that is
// not shown is left out whatever its presence.
inline bool Searched(const ListRun& run, const FileRecord& file) {
  return run.showUnval || !Unvalidated(file);
}
// How the file shows in the list, its download copy searched in place.
void Classify(const ListRun& run, const FileRecord& file, const SearchPlace& place, FileLine& line);
