// One file of a .dir file in a list: its age, whether its download copy is
// there, and how its line shows.
#include "lists/fileline.h"

#include <string>

#include "lists/daynumber.h"

int16_t Age(const ListRun& run, const FileRecord& file) {
  std::string_view date = file.FileDate.view();  // at most 8 characters
  // "mm/dd/yy", nearly every date, is read here; FileDateToDate reads it the
  // same way, and any other text.
  auto digit = [&](std::size_t i) { return static_cast<unsigned>(date[i] - '0'); };
  if (date.size() == 8 && digit(0) < 10 && digit(1) < 10 && digit(3) < 10 && digit(4) < 10 &&
      digit(6) < 10 && digit(7) < 10) {
    auto month = static_cast<int16_t>(digit(0) * 10 + digit(1));
    auto day = static_cast<int16_t>(digit(3) * 10 + digit(4));
    int16_t year = run.years[digit(6) * 10 + digit(7)];
    return FileAge(run.today, DayNumber(day, month, year));
  }
  FullDate d = FileDateToDate(date, run.todayYear);
  return FileAge(run.today, DayNumber(d.day, d.month, d.year));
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

// Whether a file's line depends on its presence: one not validated that is
// not shown is left out whatever its presence.
bool Searched(const ListRun& run, const FileRecord& file) {
  return run.showUnval || !Unvalidated(file);
}

void Classify(const ListRun& run, const FileRecord& file, const ShortString& downloadPath,
              const dos::DirectoryFiles& files, FileLine& line) {
  line.listed = line.searched = line.online = false;  // the buffer needs no clearing
  if (!Searched(run, file)) return;
  bool unvalidated = Unvalidated(file);
  line.searched = true;
  line.name = ListedName(file.FileName.view(), line.buffer);
  line.online = Online(files, downloadPath, line.name);
  if (!line.online && !run.showOffline) return;
  line.listed = true;
  line.mark = !line.online  ? SizeMark::kOffline
              : unvalidated ? SizeMark::kNotValidated
                            : SizeMark::kSize;
}
