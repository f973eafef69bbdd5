#include "lists/makelist.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bbs/bbsfiles.h"
#include "config/config.h"
#include "lists/archiver.h"
#include "lists/daynumber.h"
#include "lists/layout.h"
#include "lists/prepared.h"
#include "platform/console.h"
#include "platform/dosfile.h"
#include "platform/dossys.h"
#include "platform/errors.h"
#include "platform/host.h"
#include "run/run.h"
#include "screen/boxes.h"
#include "screen/strings.h"

namespace {

std::unique_ptr<PreparedList> Prepared;
bool UsedPrepared = false;

// The values of one list run.
struct ListRun {
  uint8_t kind = 1;
  uint16_t today = 0;  // DayNumber of today
  int todayYear = 0;
  ShortString stamp;
  int daysRecent = 0;
  bool showOffline = false;
  bool showUnval = false;
  ListOutput out;
  PreparedList* recent = nullptr;  // the Recent list formed alongside, if any
  // Ages by FileDate: files of an area share few dates.
  static constexpr std::size_t kDateSlots = 4096;
  uint64_t dateKeys[kDateSlots] = {};
  uint8_t dateLengths[kDateSlots] = {};  // length + 1; 0 = empty slot
  int16_t dateAges[kDateSlots] = {};
};

}  // namespace

// The lines gather in text and go to the list file a buffer's worth at a time.
void Put(ListOutput& out, bool all) {
  if (!all && out.text.size() < kListBufferSize) return;
  int r = out.failed ? 0 : out.file.Write(out.text);
  out.text.clear();
  if (r && out.prepared) out.failed = true;
  if (r && !out.prepared) RunError(r, out.name);
}

void CopyHeader(ListOutput& out, const ShortString& headerName) {
  if (headerName.empty()) return;
  dos::TextReader header;
  if (header.Open(headerName) != 0) return;
  std::string line;
  while (header.ReadLine(line)) {
    out.text += line;
    out.text += "\r\n";
    Put(out);
  }
  // A header that opened but cannot be read to its end stops the run; the
  // copy formed for the Recent list leaves that to the Recent run.
  int r = header.IOResult();
  header.Close();
  if (r && out.prepared) out.failed = true;
  if (r && !out.prepared) RunError(r, headerName);
}

namespace {

void ShowProgressPanel() {
  DrawBox(10, 7, 53, 24, 0, 4, 4);
  platform::Window(12, 8, 52, 23);
  SetColours(15, 4);
  platform::ClrScr();
}

int16_t Age(ListRun& run, const FileRecord& file) {
  std::string_view date = file.FileDate.view();  // at most 8 characters
  // The key is the text's bytes, those past its length cleared.
  uint64_t key;
  std::memcpy(&key, file.FileDate.text, sizeof key);
  if (date.size() < 8) key &= ~(~0ull << (8 * date.size()));
  auto length = static_cast<uint8_t>(date.size() + 1);
  uint64_t mix = (key ^ key >> 33) * 0xFF51AFD7ED558CCDull;
  std::size_t slot = (mix ^ mix >> 33) & (ListRun::kDateSlots - 1);
  if (run.dateKeys[slot] != key || run.dateLengths[slot] != length) {
    FullDate d = FileDateToDate(date, run.todayYear);
    run.dateKeys[slot] = key;
    run.dateLengths[slot] = length;
    run.dateAges[slot] = FileAge(run.today, DayNumber(d.day, d.month, d.year));
  }
  return run.dateAges[slot];
}

// How one file shows in a list, and whether it is listed at all.
struct FileLine {
  bool listed = false;
  bool online = false;
  SizeMark mark = SizeMark::kSize;
  std::string_view name;  // in the record, or in buffer
  char buffer[sizeof FileRecord::FileName.text];
};

bool IsSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

// The directory that the files of a DownloadPath are searched in.
ShortString SearchedDirectory(const ShortString& downloadPath) {
  std::size_t cut = downloadPath.find_last_of("\\/:");
  return cut == std::string::npos ? ShortString() : downloadPath.substr(0, cut + 1);
}

// Whether DownloadPath followed by the name finds a file. The two are joined
// with nothing in between, so a DownloadPath without its separator runs into
// the name; a name that holds a separator of its own is never found.
bool Online(const ShortString& downloadPath, std::string_view name) {
  if (downloadPath.empty() || IsSeparator(downloadPath.back()))
    return dos::FindFile(downloadPath, name);
  for (char c : name)
    if (IsSeparator(c)) return false;
  ShortString full = Cut(downloadPath + std::string(name));
  ShortString dir = SearchedDirectory(full);
  return dos::FindFile(dir, std::string_view(full).substr(dir.size()));
}

void Classify(const ListRun& run, const FileRecord& file, const ShortString& downloadPath,
              FileLine& line) {
  line = FileLine();
  bool unvalidated = Unvalidated(file);
  if (unvalidated && !run.showUnval) return;  // left out, whatever its presence
  line.name = ListedName(file.FileName.view(), line.buffer);
  line.online = Online(downloadPath, line.name);
  if (!line.online && !run.showOffline) return;
  line.listed = true;
  line.mark = !line.online  ? SizeMark::kOffline
              : unvalidated ? SizeMark::kNotValidated
                            : SizeMark::kSize;
}

// The heading, before the first included file; the line when it is listed.
void AddFile(ListOutput& out, const AreaRecord& area, const FileRecord& file, const FileLine& line,
             bool star) {
  if (!out.shown) {
    DrawAreaBox(out.text, Config.BoxBorder, area.AreaName.view());
    out.shown = true;
  }
  if (!line.listed) return;
  uint32_t size = FileSize(file);
  AppendFileLine(out.text, line.name, line.mark, size, star, file.Description.view());
  ++out.area.files;
  if (line.online) out.area.bytes += size;
}

void StartArea(ListOutput& out) {
  out.area = Totals();
  out.shown = false;
}

void EndArea(ListOutput& out) {
  if (!out.shown) return;
  AppendAreaTotal(out.text, out.area.files, out.area.bytes);
  Put(out);
  out.total.files += out.area.files;
  out.total.bytes += out.area.bytes;
}

void ListArea(ListRun& run, const AreaRecord& area) {
  ShortString areaName = area.AreaName.str();
  platform::ConsoleWriteLn(areaName);
  ShortString downloadPath = area.DownloadPath.str();
  PreparedList* recentList = run.recent;
  if (recentList) {
    recentList->areaNames.push_back(areaName);
    Remember(recentList, DirFileName(DataPath, area));
    Remember(recentList, SearchedDirectory(downloadPath));
  }
  dos::RecordFile dir(kDirRecordSize);
  uint16_t fileCount = 0;
  if (int r = OpenDirFile(DataPath, area, dir, fileCount)) RunError(r, DirFileName(DataPath, area));
  StartArea(run.out);
  if (recentList) StartArea(recentList->out);
  FileLine line;
  for (uint32_t k = 1; k <= fileCount; ++k) {
    platform::CheckSignals();
    const void* record = dir.ReadInPlace();
    if (!record) RunError(dir.IOResult(), DirFileName(DataPath, area));
    const FileRecord& file = *static_cast<const FileRecord*>(record);
    bool recent = Age(run, file) < run.daysRecent;
    if (run.kind != 1 && !recent) continue;
    Classify(run, file, downloadPath, line);
    AddFile(run.out, area, file, line, run.kind == 1 && recent);
    Put(run.out);
    if (recentList && recent) {
      AddFile(recentList->out, area, file, line, false);
      Put(recentList->out);
    }
  }
  dir.Close();
  EndArea(run.out);
  if (recentList) EndArea(recentList->out);
}

void ListAreas(ListRun& run) {
  ShortString areaFile = AreaFileName(DataPath);
  Remember(run.recent, areaFile);
  dos::RecordFile areas(kAreaRecordSize);
  if (int r = OpenAreaFile(DataPath, areas)) {
    ReportFileError(r, areaFile);
    ShutDown();
  }
  long count = areas.Size();
  if (count < 0) RunError(areas.IOResult(), areaFile);
  // Records past the table's 1024 entries are never listed.
  for (long i = 0; i < count && i < kMaxAreas; ++i) {
    AreaRecord area;
    if (int r = areas.Read(&area)) RunError(r, areaFile);
    if (AreaTable[i].Selected) ListArea(run, area);
  }
  areas.Close();
}

void StartRun(ListRun& run, uint8_t listKind) {
  run.kind = listKind;
  run.out.name = listKind == 1 ? Config.MasterFile.str() : Config.RecentFile.str();
  platform::Date today = dos::Today();
  run.today = DayNumber(static_cast<int16_t>(today.day), static_cast<int16_t>(today.month),
                        static_cast<int16_t>(today.year));
  run.todayYear = today.year;
  run.daysRecent = Config.DaysRecent.get();
  run.showOffline = Config.ShowOffline != 0;
  run.showUnval = Config.ShowUnval != 0;
  run.stamp = DateStamp(today);
  dos::ForgetDirectories();
}

// Begins the Recent list alongside the Master list of a batch run.
void PrepareRecent(ListRun& run, int64_t startNs) {
  Prepared = StartPreparedRecent(run.today, startNs, run.stamp);
  run.recent = Prepared.get();
}

// The Recent run of a batch run: puts the prepared list in place when it
// still holds. Returns false when the list has to be made anew.
bool UsePreparedRecent(const ListRun& run) {
  std::unique_ptr<PreparedList> prepared = std::move(Prepared);
  UsedPrepared = false;
  if (!prepared || !PreparedStillTrue(*prepared, run.today)) return false;
  UsedPrepared = true;
  for (const ShortString& name : prepared->areaNames) platform::ConsoleWriteLn(name);
  if (int r = prepared->out.file.Commit()) RunError(r, prepared->out.name);
  return true;
}

// The prepared list is put in place by the Recent run, the others here.
void FinishList(ListOutput& out) {
  AppendGrandTotal(out.text, out.total.files, out.total.bytes);
  Put(out, true);
  if (out.prepared) return;
  if (int r = out.file.Commit()) RunError(r, out.name);
}

}  // namespace

void ForgetPreparedList() { Prepared.reset(); }

bool RecentWasPrepared() { return UsedPrepared; }

void MakeList(uint8_t listKind, bool batch) {
  int64_t startNs = dos::ClockNs();
  ShowProgressPanel();
  ListRun run;
  StartRun(run, listKind);

  if (listKind != 1 && batch && UsePreparedRecent(run)) {
    RunArchiver(listKind);
    return;
  }
  Prepared.reset();

  // Written under a temporary name: a run that fails leaves the previous list.
  if (int r = run.out.file.CreateReplacing(run.out.name)) RunError(r, run.out.name);
  if (listKind == 1 && batch && MakeRecent) PrepareRecent(run, startNs);
  CopyHeader(run.out, listKind == 1 ? Config.MasterHeader.str() : Config.RecentHeader.str());
  AppendTitleBlock(run.out.text, listKind, run.stamp, Config.DaysRecent.get());
  Put(run.out);

  ListAreas(run);

  FinishList(run.out);
  if (run.recent) FinishList(run.recent->out);

  RunArchiver(listKind);
}
