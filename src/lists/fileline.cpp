// One file of a .dir file in a list: its age, whether its download copy is
// there, and how its line shows.
#include "lists/fileline.h"

#include <string>

#include "lists/daynumber.h"
#include "platform/namefold.h"

namespace {

// The bytes of "mm/dd/yy" that hold digits, and their tests: a byte b is a
// digit when b & 0xF0 is 0x30 and so is (b + 6) & 0xF0.
constexpr uint64_t kDigitBytes = 0xFFFF00FFFF00FFFFull;
constexpr uint64_t kHighNibbles = 0xF0F000F0F000F0F0ull;
constexpr uint64_t kZeros = 0x3030003030003030ull;
constexpr uint64_t kSixes = 0x0606000606000606ull;

}  // namespace

int16_t Age(const ListRun& run, const FileRecord& file) {
  std::string_view date = file.FileDate.view();  // at most 8 characters
  // "mm/dd/yy", nearly every date, is read here, its eight bytes at once;
  // FileDateToDate reads it the same way, and any other text.
  uint64_t w = dos::Load8(file.FileDate.text) & kDigitBytes;
  if (date.size() == 8 && (w & kHighNibbles) == kZeros && ((w + kSixes) & kHighNibbles) == kZeros) {
    // Each byte a digit's value, then each pair's first byte ten times it
    // plus the second: mm in byte 0, dd in byte 3, yy in byte 6.
    uint64_t v = w - kZeros;
    uint64_t pairs = v * 10 + (v >> 8);
    auto part = [pairs](int at) { return static_cast<unsigned>(pairs >> (8 * at)) & 0xFF; };
    return FileAge(run.today, TableDayNumber(run.days, part(3), part(0), part(6)));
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

SearchPlace::SearchPlace(const ShortString& path)
    : downloadPath(path), direct(path.empty() || EndsDirectory(path.back())) {}

void Classify(const ListRun& run, const FileRecord& file, const SearchPlace& place,
              FileLine& line) {
  line.listed = line.searched = line.online = false;  // the buffer needs no clearing
  if (!Searched(run, file)) return;
  bool unvalidated = Unvalidated(file);
  line.searched = true;
  line.name = ListedName(file.FileName.view(), line.buffer);
  line.online = place.direct ? place.files.Has(line.name)
                             : Online(place.files, place.downloadPath, line.name);
  if (!line.online && !run.showOffline) return;
  line.listed = true;
  line.mark = !line.online  ? SizeMark::kOffline
              : unvalidated ? SizeMark::kNotValidated
                            : SizeMark::kSize;
}
