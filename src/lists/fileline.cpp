// One file of a .dir file in a list: its age, whether its download copy is
// there, and how its line shows.
#include "lists/fileline.h"

#include <string>

#include "bbs/bbsfiles.h"
#include "lists/daynumber.h"
#include "platform/dos/namefold.h"

int32_t AgeOfAnyDate(const ListRun& run, std::string_view date) {
  FullDate d = FileDateToDate(date, run.todayYear);
  return FileAge(run.today, DayCount(d.day, d.month, d.year));
}

namespace {

// Whether a DownloadPath names its directory whole: it ends in a separator,
// or is a drive alone ("D:"), so that a name follows it as it is.
bool NamesDirectory(const ShortString& downloadPath) {
  return !downloadPath.empty() && SearchedDirectory(downloadPath).size() == downloadPath.size();
}

}  // namespace

// The directory part of a DOS name: up to its last separator, else its drive
// ("D:NAME"). A ':' anywhere else is a character of the name, in every
// component, as the walk of a name takes it.
ShortString SearchedDirectory(const ShortString& downloadPath) {
  std::size_t cut = downloadPath.find_last_of("\\/");
  if (cut != std::string::npos) return downloadPath.substr(0, cut + 1);
  bool drive = downloadPath.size() >= 2 && downloadPath[1] == ':';
  return drive ? downloadPath.substr(0, 2) : ShortString();
}

// Whether DownloadPath followed by the name finds a file among files, those
// of the SearchedDirectory of DownloadPath. The two are joined with nothing in
// between, and the joined name is split as any DOS name: a DownloadPath
// without its separator runs into the name (the directory stays the same),
// and a name that gives the joined name another directory (a separator of
// its own, or a drive where the DownloadPath is empty) is never found.
bool Online(const dos::DirectoryFiles& files, const ShortString& downloadPath,
            std::string_view name) {
  if (NamesDirectory(downloadPath)) return files.Has(name);
  ShortString full = Cut(downloadPath + std::string(name));
  ShortString directory = SearchedDirectory(full);
  if (directory != SearchedDirectory(downloadPath)) return false;
  return files.Has(std::string_view(full).substr(directory.size()));
}

dos::FileIdentity DirectoryOf(const ShortString& name) {
  ShortString dir = SearchedDirectory(name);
  int err = 0;
  dos::FileIdentity id = dos::IdentityOf(dir.empty() ? ShortString(".") : dir, err);
  if (err) id.named = false;
  return id;
}

std::string_view LastPart(const ShortString& name) {
  return std::string_view(name).substr(SearchedDirectory(name).size());
}

SearchPlace::SearchPlace(const ShortString& path)
    : downloadPath(path), direct(NamesDirectory(path)) {}

void ForEachRecordName(const ShortString& dataPath, const AreaRecord& area,
                       const std::function<void(const ShortString& name)>& take) {
  dos::RecordFile dir(kDirRecordSize);
  uint16_t count = 0;
  if (OpenDirFile(dataPath, area, dir, count)) return;
  ShortString downloadPath = area.DownloadPath.str();
  char buffer[sizeof FileRecord::FileName.text];
  for (uint32_t k = 0; k < count; ++k) {
    const void* record = dir.ReadInPlace();
    if (!record) return;
    const FileRecord& file = *static_cast<const FileRecord*>(record);
    take(Cut(downloadPath + std::string(ListedName(file.FileName.view(), buffer))));
  }
}
