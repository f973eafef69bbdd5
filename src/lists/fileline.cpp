// One file of a .dir file in a list: its age, whether its download copy is
// there, and how its line shows.
#include "lists/fileline.h"

#include <string>

#include "lists/daynumber.h"
#include "platform/namefold.h"

int32_t AgeOfAnyDate(const ListRun& run, std::string_view date) {
  FullDate d = FileDateToDate(date, run.todayYear);
  return FileAge(run.today, DayCount(d.day, d.month, d.year));
}

namespace {

// Whether c ends the directory part of a DOS name: a backslash, a slash, or
// the colon after a drive letter.
bool EndsDirectory(char c) { return c == '\\' || c == '/' || c == ':'; }

}  // namespace

// The directory that the files of a DownloadPath are searched in.
ShortString SearchedDirectory(const ShortString& downloadPath) {
  std::size_t cut = downloadPath.find_last_of("\\/:");
  return cut == std::string::npos ? ShortString() : downloadPath.substr(0, cut + 1);
}

// Whether DownloadPath followed by the name finds a file among files, those
// of the SearchedDirectory of DownloadPath. The two are joined with nothing in
// between, so a DownloadPath without its separator runs into the name (the
// directory stays the same: the name holds no separator); a name that holds
// a separator of its own is never found.
bool Online(const dos::DirectoryFiles& files, const ShortString& downloadPath,
            std::string_view name) {
  if (downloadPath.empty() || EndsDirectory(downloadPath.back())) return files.Has(name);
  for (char c : name)
    if (EndsDirectory(c)) return false;
  ShortString full = Cut(downloadPath + std::string(name));
  return files.Has(std::string_view(full).substr(SearchedDirectory(full).size()));
}

SearchPlace::SearchPlace(const ShortString& path)
    : downloadPath(path), direct(path.empty() || EndsDirectory(path.back())) {}
