#include "lists/makelist.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "bbs/bbsfiles.h"
#include "config/config.h"
#include "lists/ansilist.h"
#include "lists/archiver.h"
#include "lists/daynumber.h"
#include "lists/fileline.h"
#include "lists/fileorder.h"
#include "lists/layout.h"
#include "lists/listrun.h"
#include "lists/orphans.h"
#include "lists/outputcheck.h"
#include "lists/pieces.h"
#include "lists/prepared.h"
#include "lists/statsoutput.h"
#include "lists/weblist.h"
#include "platform/dos/dircache.h"
#include "platform/dos/dosfile.h"
#include "platform/dos/drives.h"
#include "platform/dos/errors.h"
#include "platform/dos/walk.h"
#include "platform/pc/console.h"
#include "platform/pc/runlock.h"
#include "platform/sys/background.h"
#include "platform/sys/clock.h"
#include "platform/sys/host.h"
#include "run/run.h"
#include "screen/boxes.h"
#include "screen/strings.h"

namespace {

std::unique_ptr<PreparedList> Prepared;
std::unique_ptr<WebList> PreparedWeb;    // its web outputs, formed with it
std::unique_ptr<AnsiList> PreparedAnsi;  // and its ANSI list
bool UsedPrepared = false;
uint64_t FilesListed = 0;  // the grand total of the last list made

}  // namespace

namespace {

void ShowProgressPanel() {
  DrawBox(10, 7, 53, 24, 0, 4, 4);
  platform::Window(12, 8, 52, 23);
  SetColours(15, 4);
  platform::ClrScr();
}

// What the selected areas will be listed from, in the order of the areas:
// the directories their files are searched in and their .dir files, from
// the area file's records that could be read (the listing reads the file
// again and reports the rest) and the identities of their .dir files.
struct AreaPlan {
  std::vector<std::string> dirs, dirFiles;
  uint64_t dirFileBytes = 0;  // of the .dir files together
};

// A download directory on a drive without its mapping is a setting left
// out, not a disk out of its drive: the run stops before any list is made.
AreaPlan PlanAreas(const std::vector<AreaRecord>& areas, const ReadFiles& dirFiles) {
  AreaPlan plan;
  for (std::size_t i = 0; i < areas.size(); ++i) {
    if (!AreaTable[i].Selected) continue;
    ShortString dir = SearchedDirectory(areas[i].DownloadPath.str());
    if (dos::UnmappedDrive(dir))
      RunErrorAfter("Area " + std::to_string(i) + " (" + areas[i].AreaName.str() +
                        "): download directory " + dir,
                    dos::kPathNotFound, dir);
    plan.dirs.push_back(dir);
    plan.dirFiles.push_back(DirFileName(DataPath, areas[i]));
    plan.dirFileBytes += dirFiles.identities[i].size;
  }
  return plan;
}

// The work of the run as its start knows it: the .dir files it reads and
// the directories it searches.
platform::Background::Work WorkOf(const AreaPlan& plan) {
  platform::Background::Work work;
  work.dirFileBytes = plan.dirFileBytes;
  std::unordered_set<std::string> dirs(plan.dirs.begin(), plan.dirs.end());
  work.directories = dirs.size();
  return work;
}

void StartRun(ListRun& run, ListKind listKind) {
  run.kind = listKind;
  run.out.name = listKind == kMasterList ? Config.MasterFile.str() : Config.RecentFile.str();
  platform::Date today = dos::Today();
  run.today = DayCount(static_cast<int16_t>(today.day), static_cast<int16_t>(today.month),
                       static_cast<int16_t>(today.year));
  run.todayYear = today.year;
  FillDayTable(run.days, run.todayYear);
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
  PreparedWeb =
      WebList::Start(kRecentList, run.date, run.stamp, Config.DaysRecent.get(), read, true);
  if (WebOutputs.AnyRecent() && !PreparedWeb) return;  // the Recent run reports it too
  PreparedAnsi = AnsiList::Start(kRecentList, run.date, read, true);
  if (!WebOutputs.recentAnsi.empty() && !PreparedAnsi) return ForgetPreparedList();
  Prepared = StartPreparedRecent(run.today, startNs, run.stamp, read, PreparedWeb.get(),
                                 PreparedAnsi.get());
  if (!Prepared) ForgetPreparedList();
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
  dos::DirectoryFiles files;
  bool searched = false;  // files is looked up, before the first search
  char buffer[sizeof FileRecord::FileName.text];
  std::size_t at = first, end = first + count;
  // Whether the file's answer is the next one noted.
  auto sameAnswer = [&](const FileRecord& file) {
    if (Age(run, file) >= run.daysRecent || !Searched(run, file)) return true;
    std::string_view name = ListedName(file.FileName.view(), buffer);
    if (!searched) files = dos::FilesOf(SearchedDirectory(downloadPath));
    searched = true;
    return at != end && prepared.answers[at++] == Online(files, downloadPath, name);
  };
  // A sorted run noted them in its order: the records are read first.
  std::vector<char> held;
  for (uint32_t k = 1; k <= fileCount; ++k) {
    platform::CheckSignals();
    const void* record = dir.ReadInPlace();
    if (!record) return false;
    if (ListFileOrder.Sorted())
      held.insert(held.end(), static_cast<const char*>(record),
                  static_cast<const char*>(record) + kDirRecordSize);
    else if (!sameAnswer(*static_cast<const FileRecord*>(record)))
      return false;
  }
  if (ListFileOrder.Sorted()) {
    std::vector<uint32_t> order;
    OrderRecords(ListFileOrder, run, held.data(), fileCount, order);
    for (uint32_t k : order)
      if (!sameAnswer(*reinterpret_cast<const FileRecord*>(held.data() + k * kDirRecordSize)))
        return false;
  }
  return at == end;
}

// The Recent run of a batch run: puts the prepared list in place when it
// still holds. Returns false when the list has to be made anew.
bool UsePreparedRecent(ListRun& run, std::string& listPath) {
  std::unique_ptr<PreparedList> prepared = std::move(Prepared);
  std::unique_ptr<WebList> web = std::move(PreparedWeb);
  std::unique_ptr<AnsiList> ansi = std::move(PreparedAnsi);
  UsedPrepared = false;
  if (!prepared) return false;
  if (web && !web->Settle()) return false;  // made anew, with its web outputs
  if (ansi && ansi->Error()) return false;
  auto sameAnswers = [&](const PreparedArea& area, std::size_t first, std::size_t count) {
    return SameAnswersNow(run, *prepared, area, first, count);
  };
  if (!PreparedStillTrue(*prepared, run.today, sameAnswers)) return false;
  UsedPrepared = true;
  for (const PreparedArea& area : prepared->areas)
    platform::ConsoleWriteLn(area.record.AreaName.str());
  if (int r = prepared->out.file.Commit()) RunError(r, prepared->out.name);
  if (ansi)
    if (int r = ansi->Commit()) RunError(r, ansi->Name());
  FilesListed = prepared->out.total.files;
  listPath = prepared->out.file.HostPath();
  if (web) web->Place();
  return true;
}

// The prepared list is put in place by the Recent run, the others here.
void FinishList(ListOutput& out) {
  AddPiece(out, ListPiece::kGrandTotal,
           [&](std::string& text) { AppendGrandTotal(text, out.total.files, out.total.bytes); });
  if (out.web) out.web->Finish(out.total);  // put in place meanwhile
  Put(out, true);
  if (out.ansi && out.ansi->Complete() && !out.prepared)
    RunError(out.ansi->Error(), out.ansi->Name());
  if (out.prepared) return;
  if (int r = out.file.Commit()) RunError(r, out.name);
  if (out.ansi)
    if (int r = out.ansi->Commit()) RunError(r, out.ansi->Name());
  if (out.web) out.web->Wait();
  FilesListed = out.total.files;
}

}  // namespace

void ForgetPreparedList() {
  Prepared.reset();
  PreparedWeb.reset();
  PreparedAnsi.reset();
}

bool RecentWasPrepared() { return UsedPrepared; }

uint64_t ListedFileCount() { return FilesListed; }

void MakeList(ListKind listKind, bool batch) {
  int64_t startNs = dos::ClockNs();
  ShowProgressPanel();
  // One run of the BBS at a time: a batch run holds the lock already, a
  // list from the setup screens takes it for the list and its archiver.
  platform::RunLock lock(Config.MasterFile.str(), platform::LockWaitOnScreen());
  // The directories of the files read are walked once in the run.
  dos::WalkMemo walks;
  ListRun run;
  StartRun(run, listKind);
  if (run.out.name.empty())
    RunErrorAbout(dos::kPathNotFound, listKind == kMasterList ? "the Master file name is empty"
                                                              : "the Recent file name is empty");

  std::string preparedPath;
  if (listKind != kMasterList && batch && UsePreparedRecent(run, preparedPath)) {
    RunArchiver(listKind, preparedPath);
    return;
  }
  ForgetPreparedList();
  // The area file is read once here, for the plan and for the .dir files
  // among the files the run reads.
  const std::vector<AreaRecord> areas = ReadAreaRecords();
  const ReadFiles dirFiles = IdentifyDirFiles(areas);
  const AreaPlan planned = PlanAreas(areas, dirFiles);
  // Every helper thread of the run ends with it.
  platform::Background background(WorkOf(planned));
  // The download directories and the .dir files are read ahead from here on,
  // while the run examines the files it reads and begins its lists.
  auto plan = std::make_unique<dos::DirectoryPlan>(planned.dirs, planned.dirFiles);

  // Written under a temporary name: a run that fails leaves the previous list.
  // The files the run reads, examined once for every file it writes.
  const ReadFiles read = IdentifyReadFiles(true, dirFiles);
  if (int r = ReadFileConflict(run.out.name, read)) RunError(r, run.out.name);
  CheckOutputPlaces(listKind, batch, areas, read);
  if (int r = run.out.file.CreateReplacing(run.out.name)) RunError(r, run.out.name);
  if (listKind == kMasterList && batch) WebList::CheckTargets(read);  // the Recent list's too
  if (listKind == kMasterList && batch && MakeRecent) PrepareRecent(run, startNs, read);
  std::unique_ptr<WebList> web;  // the list's web outputs, from the same records
  if (batch) web = WebList::Start(listKind, run.date, run.stamp, Config.DaysRecent.get(), read);
  run.out.web = web.get();
  std::unique_ptr<AnsiList> ansi;  // and its ANSI list
  if (batch) ansi = AnsiList::Start(listKind, run.date, read);
  run.out.ansi = ansi.get();
  std::unique_ptr<FileStats> stats;  // the statistics of every record the Master run reads
  if (batch && listKind == kMasterList && WebOutputs.AnyStats())
    stats = std::make_unique<FileStats>(run.date, Config.DaysRecent.get());
  run.stats = stats.get();
  CopyHeader(run.out,
             listKind == kMasterList ? Config.MasterHeader.str() : Config.RecentHeader.str());
  AddPiece(run.out, ListPiece::kTitle, [&](std::string& text) {
    AppendTitleBlock(text, listKind, run.stamp, Config.DaysRecent.get());
  });
  Put(run.out);

  ListAreas(run);
  plan.reset();  // the readers end with the listing

  // The prepared list is complete first, and goes to the disk while the
  // Master list is put in place.
  if (run.recent) {
    ListOutput& recent = run.recent->out;
    FinishList(recent);
    if (!recent.failed) Written(recent, recent.file.SyncAhead());
  }
  FinishList(run.out);
  if (WritesOrphanReport(listKind, batch)) WriteOrphanReport(areas);
  if (stats) WriteStatsOutputs(*stats, run.stamp);

  RunArchiver(listKind, run.out.file.HostPath());
  // The prepared list's web outputs are formed on threads of this run: they
  // are complete before its Background ends (and are put in place by the
  // Recent run).
  if (PreparedWeb) PreparedWeb->Settle();
}
