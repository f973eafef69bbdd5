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
#include "lists/weblist.h"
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
  platform::Date date;  // today
  ShortString stamp;
  int daysRecent = 0;
  bool showOffline = false;
  bool showUnval = false;
  ListOutput out;
  PreparedList* recent = nullptr;  // the Recent list formed alongside, if any
  int16_t years[100] = {};         // the year of each two-digit year, as PlaceYear gives it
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
  // A header that is not there gives none; one that is there but cannot be
  // opened stops the run as a failed read does.
  if (int r = header.Open(headerName)) {
    if (r == dos::kFileNotFound || r == dos::kPathNotFound) return;
    if (!out.prepared) RunError(r, headerName);
    out.failed = true;
    return;
  }
  std::string line;
  while (header.ReadLine(line)) {
    out.text += line;
    out.text += "\r\n";
    if (out.web) out.web->HeaderLine(line);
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

// How one file shows in a list, and whether it is listed at all.
struct FileLine {
  bool listed = false;
  bool searched = false;  // online tells what the search found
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

// Whether a file's line depends on its presence: one not validated that is
// not shown is left out whatever its presence.
bool Searched(const ListRun& run, const FileRecord& file) {
  return run.showUnval || !Unvalidated(file);
}

void Classify(const ListRun& run, const FileRecord& file, const ShortString& downloadPath,
              FileLine& line) {
  line.listed = line.searched = line.online = false;  // the buffer needs no clearing
  if (!Searched(run, file)) return;
  bool unvalidated = Unvalidated(file);
  line.searched = true;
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
    if (out.web) out.web->Area(area);
  }
  if (!line.listed) return;
  uint32_t size = FileSize(file);
  AppendFileLine(out.text, line.name, line.mark, size, star, file.Description.view());
  if (out.web) out.web->File(file, line.name, line.mark, star);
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
  if (out.web) out.web->AreaTotal(out.area);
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
    Remember(recentList, DirFileName(DataPath, area));
    RememberArea(recentList, area, SearchedDirectory(downloadPath));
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
      if (line.searched) recentList->answers.push_back(line.online);
      AddFile(recentList->out, area, file, line, false);
      Put(recentList->out);
    }
  }
  dir.Close();
  EndArea(run.out);
  if (recentList) EndArea(recentList->out);
}

// What the selected areas will be listed from, in the order of the areas:
// the directories their files are searched in and their .dir files. A record
// of the area file that cannot be read ends the plan; the listing, which
// reads the file again, reports it.
struct AreaPlan {
  std::vector<std::string> dirs, dirFiles;
};

AreaPlan PlanAreas(dos::RecordFile& areas, long count) {
  AreaPlan plan;
  for (long i = 0; i < count && i < kMaxAreas; ++i) {
    const void* record = areas.ReadInPlace();
    if (!record) break;
    const AreaRecord& area = *static_cast<const AreaRecord*>(record);
    if (!AreaTable[i].Selected) continue;
    plan.dirs.push_back(SearchedDirectory(area.DownloadPath.str()));
    plan.dirFiles.push_back(DirFileName(DataPath, area));
  }
  return plan;
}

// Starts reading ahead what the selected areas will be listed from, before
// the run examines the files it reads and begins its lists, so that the disk
// is at work meanwhile. No plan where the area file does not open; the
// listing reports that.
std::unique_ptr<dos::DirectoryPlan> PlanListing() {
  dos::RecordFile areas(kAreaRecordSize);
  if (OpenAreaFile(DataPath, areas) != 0) return nullptr;
  long count = areas.Size();
  if (count < 0) return nullptr;
  AreaPlan planned = PlanAreas(areas, count);
  return std::make_unique<dos::DirectoryPlan>(planned.dirs, planned.dirFiles);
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
    if (run.out.web) run.out.web->SetAreaIndex(i);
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
  for (int16_t yy = 0; yy < 100; ++yy) run.years[yy] = PlaceYear(yy, run.todayYear);
  run.date = today;
  run.daysRecent = Config.DaysRecent.get();
  run.showOffline = Config.ShowOffline != 0;
  run.showUnval = Config.ShowUnval != 0;
  run.stamp = DateStamp(today);
  dos::ForgetDirectories();
}

// Begins the Recent list alongside the Master list of a batch run.
void PrepareRecent(ListRun& run, int64_t startNs, const ReadFiles& read) {
  if (ReadFileConflict(Config.RecentFile.str(), read)) return;  // the Recent run reports it
  Prepared = StartPreparedRecent(run.today, startNs, run.stamp);
  run.recent = Prepared.get();
}

// Whether the searches that the prepared list's lines of one area rest on
// give the answers they gave: the area's records (their file unchanged) are
// read once more and each of those files is looked up again.
bool SameAnswersNow(ListRun& run, const PreparedList& prepared, const PreparedArea& area,
                    std::size_t first, std::size_t count) {
  dos::RecordFile dir(kDirRecordSize);
  uint16_t fileCount = 0;
  if (OpenDirFile(DataPath, area.record, dir, fileCount)) return false;
  ShortString downloadPath = area.record.DownloadPath.str();
  char buffer[sizeof FileRecord::FileName.text];
  std::size_t at = first, end = first + count;
  for (uint32_t k = 1; k <= fileCount; ++k) {
    platform::CheckSignals();
    const void* record = dir.ReadInPlace();
    if (!record) return false;
    const FileRecord& file = *static_cast<const FileRecord*>(record);
    if (Age(run, file) >= run.daysRecent || !Searched(run, file)) continue;
    std::string_view name = ListedName(file.FileName.view(), buffer);
    if (at == end || prepared.answers[at++] != Online(downloadPath, name)) return false;
  }
  return at == end;
}

// The Recent run of a batch run: puts the prepared list in place when it
// still holds. Returns false when the list has to be made anew.
bool UsePreparedRecent(ListRun& run) {
  std::unique_ptr<PreparedList> prepared = std::move(Prepared);
  UsedPrepared = false;
  if (!prepared) return false;
  auto sameAnswers = [&](const PreparedArea& area, std::size_t first, std::size_t count) {
    return SameAnswersNow(run, *prepared, area, first, count);
  };
  if (!PreparedStillTrue(*prepared, run.today, sameAnswers)) return false;
  UsedPrepared = true;
  for (const PreparedArea& area : prepared->areas)
    platform::ConsoleWriteLn(area.record.AreaName.str());
  if (int r = prepared->out.file.Commit()) RunError(r, prepared->out.name);
  return true;
}

// The prepared list is put in place by the Recent run, the others here.
void FinishList(ListOutput& out) {
  AppendGrandTotal(out.text, out.total.files, out.total.bytes);
  if (out.web) out.web->Finish(out.total);  // put in place meanwhile
  Put(out, true);
  if (out.prepared) return;
  if (int r = out.file.Commit()) RunError(r, out.name);
  if (out.web) out.web->Wait();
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
  // The download directories and the .dir files are read ahead from here on.
  std::unique_ptr<dos::DirectoryPlan> plan = PlanListing();

  // Written under a temporary name: a run that fails leaves the previous list.
  // The files the run reads, examined once for every file it writes.
  const ReadFiles read = IdentifyReadFiles(true);
  if (int r = ReadFileConflict(run.out.name, read)) RunError(r, run.out.name);
  if (int r = run.out.file.CreateReplacing(run.out.name)) RunError(r, run.out.name);
  if (listKind == 1 && batch && MakeRecent) PrepareRecent(run, startNs, read);
  std::unique_ptr<WebList> web;  // --html and --json, from the same records
  if (listKind == 1 && batch)
    web = WebList::Start(run.date, run.stamp, Config.DaysRecent.get(), read);
  run.out.web = web.get();
  CopyHeader(run.out, listKind == 1 ? Config.MasterHeader.str() : Config.RecentHeader.str());
  AppendTitleBlock(run.out.text, listKind, run.stamp, Config.DaysRecent.get());
  Put(run.out);

  ListAreas(run);
  plan.reset();  // the readers end with the listing

  FinishList(run.out);
  if (run.recent) FinishList(run.recent->out);

  RunArchiver(listKind);
}
