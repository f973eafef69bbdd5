#include "lists/makelist.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "bbs/bbsfiles.h"
#include "lists/ansilist.h"
#include "lists/archiver.h"
#include "lists/daynumber.h"
#include "lists/fileline.h"
#include "lists/fileorder.h"
#include "lists/filestats.h"
#include "lists/headertext.h"
#include "lists/listareas.h"
#include "lists/listoutput.h"
#include "lists/listrun.h"
#include "lists/orphans.h"
#include "lists/outputcheck.h"
#include "lists/prepared.h"
#include "lists/statsoutput.h"
#include "lists/weblist.h"
#include "platform/dos/dircache.h"
#include "platform/dos/dosfile.h"
#include "platform/dos/drives.h"
#include "platform/dos/errors.h"
#include "platform/dos/walk.h"
#include "platform/pc/runlock.h"
#include "platform/sys/background.h"
#include "platform/sys/clock.h"
#include "platform/sys/host.h"

PreparedRecent::PreparedRecent() = default;
PreparedRecent::~PreparedRecent() = default;

void PreparedRecent::Forget() {
  list.reset();
  web.reset();
  ansi.reset();
}

namespace {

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
AreaPlan PlanAreas(const ListRequest& request, const std::vector<AreaRecord>& areas,
                   const ReadFiles& dirFiles) {
  AreaPlan plan;
  for (std::size_t i = 0; i < areas.size(); ++i) {
    if (!request.areas[i].Selected) continue;
    ShortString dir = SearchedDirectory(areas[i].DownloadPath.str());
    if (dos::UnmappedDrive(dir))
      RunErrorAfter("Area " + std::to_string(i) + " (" + areas[i].AreaName.str() +
                        "): download directory " + dir,
                    dos::kPathNotFound, dir);
    plan.dirs.push_back(dir);
    plan.dirFiles.push_back(DirFileName(request.dataPath, areas[i]));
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

void StartRun(ListRun& run, const ListRequest& request, ListProgress& progress) {
  const ConfigRecord& config = *request.config;
  run.row = request.list;
  run.request = &request;
  run.progress = &progress;
  platform::Date today = dos::Today();
  run.today = DayCount(static_cast<int16_t>(today.day), static_cast<int16_t>(today.month),
                       static_cast<int16_t>(today.year));
  run.todayYear = today.year;
  FillDayTable(run.days, run.todayYear);
  run.date = today;
  run.daysRecent = config.DaysRecent.get();
  run.showOffline = config.ShowOffline != 0;
  run.showUnval = config.ShowUnval != 0;
  run.stamp = DateStamp(today);
  dos::ForgetDirectories();
}

// How the run's lists look.
ListLook LookOf(const ListRun& run, const ListRow& row) {
  const ConfigRecord& config = *run.request->config;
  return {&row, config.BoxBorder, run.stamp, config.DaysRecent.get()};
}

// A list's text file and its web outputs among the run's sinks; the text
// file first, whose bytes go to the outputs that take them.
void AddSinks(ListRun& run, const ListRow& row, ListSink& text, WebList* web, ListOutput& output) {
  run.sinks.push_back({&text, row.recentOnly, {}, {}});
  if (!web) return;
  run.sinks.push_back({web, row.recentOnly, {}, {}});
  output.givesColumns = true;
  if (web->TakesListBytes()) output.bytesTo = web;
}

// The header of a list to its sinks (the last ones added: its text file and
// its web outputs).
void CopyListHeader(const ListRun& run, const ListRow& row, std::size_t firstSink) {
  std::vector<ListSink*> sinks;
  for (std::size_t i = firstSink; i < run.sinks.size(); ++i) sinks.push_back(run.sinks[i].sink);
  CopyHeader((run.request->config->*row.header).str(), sinks);
}

// Begins the Recent list alongside the Master list of a batch run.
void PrepareRecent(ListRun& run, int64_t startNs, const ReadFiles& read) {
  const ListRequest& request = *run.request;
  PreparedRecent& held = *request.prepared;
  const ListRow& recent = RowOf(kRecentList);
  if (ReadFileConflict((request.config->*recent.file).str(), read))
    return;  // the Recent run reports it
  const WebTargets targets = TargetsOf(*request.web, recent.kind);
  held.web = WebList::Start(recent, request, run.date, run.stamp, read, true);
  if (!PagesOf(targets).empty() && !held.web) return;  // the Recent run reports it too
  held.ansi = AnsiList::Start(recent, request, run.date, read, true);
  if (!OfKind(targets, OutputKind::kAnsi).empty() && !held.ansi) return held.Forget();
  held.list =
      StartPreparedRecent(request, LookOf(run, recent), run.today, startNs, read, held.ansi.get());
  if (!held.list) return held.Forget();
  std::size_t first = run.sinks.size();
  AddSinks(run, recent, *held.list, held.web.get(), held.list->out);
  CopyListHeader(run, recent, first);
}

// Whether the searches that the prepared list's lines of one area rest on
// give the answers they gave: the area's records (their file unchanged) are
// read once more and each of those files is looked up again.
bool SameAnswersNow(ListRun& run, const PreparedList& prepared, const PreparedArea& area,
                    std::size_t first, std::size_t count) {
  dos::RecordFile dir(kDirRecordSize);
  uint16_t fileCount = 0;
  if (OpenDirFile(run.request->dataPath, area.record, dir, fileCount)) return false;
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
  const FileOrder& order = run.request->order;
  std::vector<char> held;
  for (uint32_t k = 1; k <= fileCount; ++k) {
    platform::CheckSignals();
    const void* record = dir.ReadInPlace();
    if (!record) return false;
    if (order.Sorted())
      held.insert(held.end(), static_cast<const char*>(record),
                  static_cast<const char*>(record) + kDirRecordSize);
    else if (!sameAnswer(*static_cast<const FileRecord*>(record)))
      return false;
  }
  if (order.Sorted()) {
    std::vector<uint32_t> positions;
    OrderRecords(order, run, held.data(), fileCount, positions);
    for (uint32_t k : positions)
      if (!sameAnswer(*reinterpret_cast<const FileRecord*>(held.data() + k * kDirRecordSize)))
        return false;
  }
  return at == end;
}

// The Recent run of a batch run: puts the prepared list in place when it
// still holds. Returns false when the list has to be made anew.
bool UsePreparedRecent(ListRun& run, ListResult& result, std::string& listPath) {
  PreparedRecent& held = *run.request->prepared;
  std::unique_ptr<PreparedList> prepared = std::move(held.list);
  std::unique_ptr<WebList> web = std::move(held.web);
  std::unique_ptr<AnsiList> ansi = std::move(held.ansi);
  if (!prepared || prepared->out.look.row != run.row) return false;
  if (web && !web->Settle()) return false;  // made anew, with its web outputs
  if (ansi && ansi->Error()) return false;
  auto sameAnswers = [&](const PreparedArea& area, std::size_t first, std::size_t count) {
    return SameAnswersNow(run, *prepared, area, first, count);
  };
  if (!PreparedStillTrue(*prepared, *run.request, run.today, sameAnswers)) return false;
  result.usedPrepared = true;
  for (const PreparedArea& area : prepared->areas) run.progress->Line(area.record.AreaName.str());
  if (int r = prepared->out.file.Commit()) RunError(r, prepared->out.name);
  if (ansi)
    if (int r = ansi->Commit()) RunError(r, ansi->Name());
  result.files = prepared->total.files;
  listPath = prepared->out.file.HostPath();
  if (web) web->Place();
  return true;
}

}  // namespace

ListResult MakeList(const ListRequest& request, ListProgress& progress) {
  const ListRow& row = *request.list;
  const ConfigRecord& config = *request.config;
  int64_t startNs = dos::ClockNs();
  progress.Begin();
  // One run of the BBS at a time: a batch run holds the lock already, a
  // list from the setup screens takes it for the list and its archiver.
  platform::RunLock lock(config.MasterFile.str(), progress.Wait());
  // The directories of the files read are walked once in the run.
  dos::WalkMemo walks;
  ListRun run;
  StartRun(run, request, progress);
  ListResult result;
  ListOutput out(LookOf(run, row));
  out.name = (config.*row.file).str();
  if (out.name.empty())
    RunErrorAbout(dos::kPathNotFound, "the " + std::string(row.name) + " file name is empty");

  std::string preparedPath;
  if (request.prepared && row.recentOnly && UsePreparedRecent(run, result, preparedPath)) {
    result.archiverFailure = RunArchiver(row, config, preparedPath, progress);
    return result;
  }
  if (request.prepared) request.prepared->Forget();
  // The area file is read once here, for the plan and for the .dir files
  // among the files the run reads.
  const std::vector<AreaRecord> areas = ReadAreaRecords();
  const ReadFiles dirFiles = IdentifyDirFiles(areas);
  const AreaPlan planned = PlanAreas(request, areas, dirFiles);
  // Every helper thread of the run ends with it.
  platform::Background background(WorkOf(planned));
  // The download directories and the .dir files are read ahead from here on,
  // while the run examines the files it reads and begins its lists.
  auto plan = std::make_unique<dos::DirectoryPlan>(planned.dirs, planned.dirFiles);

  // Written under a temporary name: a run that fails leaves the previous list.
  // The files the run reads, examined once for every file it writes.
  const ReadFiles read = IdentifyReadFiles(true, dirFiles);
  RefuseReadFile(out.name, read);
  CheckOutputPlaces(request, areas, read);
  if (int r = out.file.CreateReplacing(out.name)) RunError(r, out.name);
  if (request.prepareRecent) {
    WebList::CheckTargets(*request.web, config, read);  // the Recent list's too
    PrepareRecent(run, startNs, read);
  }
  // The list's web outputs and its ANSI list, from the same records; the
  // statistics of every record the run reads.
  std::unique_ptr<WebList> webList;
  std::unique_ptr<AnsiList> ansi;
  std::unique_ptr<FileStats> stats;
  std::unique_ptr<StatsSink> statsSink;
  const WebTargets none;
  const WebTargets& targets = request.batch && request.web ? *request.web : none;
  if (request.batch) {
    webList = WebList::Start(row, request, run.date, run.stamp, read);
    ansi = AnsiList::Start(row, request, run.date, read);
    out.ansi = ansi.get();
    if (!OfKind(TargetsOf(targets, row.kind), OutputKind::kStats).empty()) {
      stats = std::make_unique<FileStats>(run.date, config.DaysRecent.get());
      statsSink = std::make_unique<StatsSink>(*stats);
    }
  }
  std::size_t first = run.sinks.size();
  AddSinks(run, row, out, webList.get(), out);
  CopyListHeader(run, row, first);
  if (statsSink) {
    run.sinks.push_back({statsSink.get(), false, {}, {}});
    run.findsAll = true;
  }
  if (request.prepared) {
    if (PreparedList* prepared = request.prepared->list.get())
      Remember(prepared, AreaFileName(request.dataPath));
  }

  ListAreas(run);
  plan.reset();  // the readers end with the listing

  // The prepared list is complete first, and goes to the disk while the
  // Master list is put in place; each web output is put in place as it
  // completes.
  for (RunSink& sink : run.sinks) sink.sink->Finish(sink.total);
  if (ansi && ansi->Complete()) RunError(ansi->Error(), ansi->Name());
  if (int r = out.file.Commit()) RunError(r, out.name);
  if (ansi)
    if (int r = ansi->Commit()) RunError(r, ansi->Name());
  if (webList) webList->Wait();
  result.files = run.sinks[first].total.files;
  if (!request.orphanReport.empty()) WriteOrphanReport(request, areas);
  if (stats) WriteStatsOutputs(*stats, run.stamp, targets);

  result.archiverFailure = RunArchiver(row, config, out.file.HostPath(), progress);
  // The prepared list's web outputs are formed on threads of this run: they
  // are complete before its Background ends (and are put in place by the
  // Recent run).
  if (request.prepared && request.prepared->web) request.prepared->web->Settle();
  return result;
}
