// One file of a .dir file in a list: its age, whether its download copy is
// there, and how its line shows.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "bbs/records.h"
#include "lists/daynumber.h"
#include "lists/layout.h"
#include "lists/listrun.h"
#include "lists/listsink.h"
#include "platform/dos/dircache.h"
#include "platform/dos/fileinfo.h"
#include "platform/dos/namefold.h"
#include "platform/dos/types.h"

// The age of a file of this date, any text (FileDateToDate reads it).
int32_t AgeOfAnyDate(const ListRun& run, std::string_view date);

// The file's age in days on the run's today (negative: dated after it).
// Asked for every file of every list, so the usual case is inline.
inline int32_t Age(const ListRun& run, const FileRecord& file) {
  DigitDate d;
  if (!ReadDigitDate(file.FileDate.text, file.FileDate.size(), d))
    return AgeOfAnyDate(run, file.FileDate.view());
  return FileAge(run.today, TableDayCount(run.days, d.day, d.month, d.yy));
}
// The directory that the files of a DownloadPath are searched in: its
// directory part, as of any DOS name.
ShortString SearchedDirectory(const ShortString& downloadPath);

// The identity of the directory that the files of a DOS name lie in; not
// named when it cannot be examined.
dos::FileIdentity DirectoryOf(const ShortString& name);
// The last part of a DOS name, as its directory's files are searched for it.
std::string_view LastPart(const ShortString& name);

// Where the files of an area are searched: the files of the SearchedDirectory
// of its DownloadPath, and whether a name is looked up among them as it is
// (the DownloadPath ends in a separator), as nearly always.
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
// Whether the file of this (listed) name is found in place.
inline bool Found(const SearchPlace& place, std::string_view name) {
  return place.direct ? place.files.Has(name) : Online(place.files, place.downloadPath, name);
}
// How the file shows in the list, its download copy searched in place.
inline void Classify(const ListRun& run, const FileRecord& file, const SearchPlace& place,
                     FileLine& line) {
  line.listed = line.searched = line.online = false;  // the buffer needs no clearing
  if (!Searched(run, file)) return;
  bool unvalidated = Unvalidated(file);
  line.searched = true;
  line.name = ListedName(file.FileName.view(), line.buffer);
  line.online = Found(place, line.name);
  if (!line.online && !run.showOffline) return;
  line.listed = true;
  line.mark = !line.online  ? SizeMark::kOffline
              : unvalidated ? SizeMark::kNotValidated
                            : SizeMark::kSize;
}
// Whether the file's download copy is there: as Classify found, or searched
// here when its line needed no search.
inline bool FoundAfterClassify(const SearchPlace& place, const FileRecord& file,
                               const FileLine& line) {
  if (line.searched) return line.online;
  char buffer[sizeof FileRecord::FileName.text];
  return Found(place, ListedName(file.FileName.view(), buffer));
}

// Calls take with the DOS name of the file that each record of the area's
// .dir file names (its DownloadPath and the record's listed name joined, as
// the search looks it up), in the file's order; stops at a record it cannot
// read and reads nothing when the file does not open (the listing reports
// both).
void ForEachRecordName(const ShortString& dataPath, const AreaRecord& area,
                       const std::function<void(const ShortString& name)>& take);
