#include "lists/makelist.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "bbs/bbsfiles.h"
#include "config/config.h"
#include "lists/archiver.h"
#include "lists/daynumber.h"
#include "lists/fileline.h"
#include "lists/layout.h"
#include "lists/listrun.h"
#include "lists/notices.h"
#include "lists/prepared.h"
#include "lists/weblist.h"
#include "platform/background.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/dosfile.h"
#include "platform/dossys.h"
#include "platform/errors.h"
#include "platform/host.h"
#include "platform/runlock.h"
#include "platform/walk.h"
#include "run/run.h"
#include "screen/boxes.h"
#include "screen/strings.h"

namespace {

std::unique_ptr<PreparedList> Prepared;
std::unique_ptr<WebList> PreparedWeb;  // its web outputs, formed with it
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

// ---- listing in pieces
// The records of an area are listed a piece at a time, a buffer's read of
// its .dir file each, and each piece's text is joined to the lists at once.

// The records of a piece (a buffer's read).
constexpr std::size_t kPieceRecords = 448;

// What the records of one piece give one list.
struct PieceList {
  std::string text;  // the file lines, without the area's heading
  Totals totals;
  bool touched = false;  // a file came to it: the heading goes before its lines
};

// An area being listed.
struct AreaWork {
  AreaRecord record;
  std::unique_ptr<dos::RecordFile> dir;  // open until the area ends
  ShortString downloadPath;
  dos::DirectoryFiles files;        // looked up before the first search
  bool searched = false;            // files is looked up
  std::size_t prepared = SIZE_MAX;  // its place among the prepared list's areas
  bool webShown = false;            // the web outputs have its heading
  bool recentWebShown = false;      // and those of the prepared list
};

struct Piece {
  const ListRun* run = nullptr;
  AreaWork* area = nullptr;
  dos::DirectoryFiles files;
  std::vector<char> records;
  std::size_t offset = 0, count = 0;  // the records, from offset in records
  PieceList master, recent;
  std::vector<bool> answers;  // for the prepared list's searches
};

void AddToPiece(PieceList& out, const FileRecord& file, const FileLine& line, bool star) {
  out.touched = true;
  if (!line.listed) return;
  uint32_t size = FileSize(file);
  AppendFileLine(out.text, line.name, line.mark, size, star, file.Description.view());
  ++out.totals.files;
  if (line.online) out.totals.bytes += size;
}

const FileRecord& RecordOf(const Piece& piece, std::size_t k) {
  const char* at = piece.records.data() + piece.offset + k * kDirRecordSize;
  return *reinterpret_cast<const FileRecord*>(at);
}

// The web outputs have the area's heading before its first file, as the
// list does.
void FeedWeb(WebList& web, bool& shown, const AreaRecord& area, const FileRecord& file,
             const FileLine& line, bool star) {
  if (!shown) web.Area(area);
  shown = true;
  if (line.listed) web.File(file, line.name, line.mark, star);
}

// Lists the piece's records, and gives them to the web outputs of the list
// and of the prepared list.
void ListPiece(Piece& piece) {
  const ListRun& run = *piece.run;
  WebList* web = run.out.web;
  WebList* recentWeb = run.recent ? run.recent->out.web : nullptr;
  for (PieceList* list : {&piece.master, &piece.recent}) {
    list->text.clear();
    list->totals = Totals();
    list->touched = false;
  }
  piece.answers.clear();
  FileLine line;
  for (std::size_t k = 0; k < piece.count; ++k) {
    const FileRecord& file = RecordOf(piece, k);
    bool recent = Age(run, file) < run.daysRecent;
    if (run.kind != 1 && !recent) continue;
    Classify(run, file, piece.area->downloadPath, piece.files, line);
    bool star = run.kind == 1 && recent;
    AddToPiece(piece.master, file, line, star);
    // The web outputs mark every recent file, also those of a Recent list.
    if (web) FeedWeb(*web, piece.area->webShown, piece.area->record, file, line, recent);
    if (run.recent && recent) {
      if (line.searched) piece.answers.push_back(line.online);
      AddToPiece(piece.recent, file, line, false);
      if (recentWeb)
        FeedWeb(*recentWeb, piece.area->recentWebShown, piece.area->record, file, line, recent);
    }
  }
}

// Whether a file of the piece is searched: its directory is looked up then.
bool SearchesIn(const ListRun& run, const Piece& piece) {
  for (std::size_t k = 0; k < piece.count; ++k) {
    const FileRecord& file = RecordOf(piece, k);
    if ((run.kind == 1 || Age(run, file) < run.daysRecent) && Searched(run, file)) return true;
  }
  return false;
}

// The heading, before the first file that came to the area; the lines.
// Text of a piece this long goes to the list file without gathering.
constexpr std::size_t kTakenFrom = 16 << 10;

void JoinPiece(ListOutput& out, PieceList& piece, const AreaRecord& area) {
  if (piece.touched && !out.shown) {
    DrawAreaBox(out.text, Config.BoxBorder, area.AreaName.view());
    out.shown = true;
  }
  out.area.files += piece.totals.files;
  out.area.bytes += piece.totals.bytes;
  if (piece.text.size() >= kTakenFrom) return PutThrough(out, piece.text);
  out.text += piece.text;
  Put(out);
}

// The areas and pieces handed out and not yet joined to the lists, in order.
class Listing {
 public:
  explicit Listing(ListRun& run) : run_(run) {}

  AreaWork& BeginArea(const AreaRecord& record) {
    AreaWork& area = areas_.emplace_back();
    area.record = record;
    area.downloadPath = record.DownloadPath.str();
    if (PreparedList* recent = run_.recent) {
      Remember(recent, DirFileName(DataPath, record));
      RememberArea(recent, record, SearchedDirectory(area.downloadPath));
      area.prepared = recent->areas.size() - 1;
    }
    Hand(Step{Step::kStart, nullptr});
    return area;
  }

  // A piece to fill with records, from the spare ones.
  std::unique_ptr<Piece> NewPiece() {
    if (spare_.empty()) return MakePiece();
    std::unique_ptr<Piece> piece = std::move(spare_.back());
    spare_.pop_back();
    return piece;
  }

  void Give(std::unique_ptr<Piece> piece, AreaWork& area) {
    piece->run = &run_;
    piece->area = &area;
    piece->files = area.files;
    ListPiece(*piece);
    Hand(Step{Step::kPiece, std::move(piece)});
  }

  void CloseArea() { Hand(Step{Step::kEnd, nullptr}); }

  // Joins all that was handed out.
  void Finish() {
    while (!steps_.empty()) JoinFirst();
  }

  // The run-time error stop, once all before it is in the lists.
  [[noreturn]] void Fail(int code, const ShortString& name) {
    Finish();
    RunError(code, name);
  }

  void Recycle(std::unique_ptr<Piece> piece) {
    piece->files = dos::DirectoryFiles();  // the directory may be let go
    spare_.push_back(std::move(piece));
  }

 private:
  struct Step {
    enum Kind { kStart, kPiece, kEnd } kind;
    std::unique_ptr<Piece> piece;
  };

  static std::unique_ptr<Piece> MakePiece() {
    auto piece = std::make_unique<Piece>();
    piece->records.resize(kPieceRecords * kDirRecordSize);
    piece->master.text.reserve(kPieceRecords * 80);
    piece->recent.text.reserve(kPieceRecords * 80);
    piece->answers.reserve(kPieceRecords);
    return piece;
  }

  void Hand(Step step) {
    steps_.push_back(std::move(step));
    JoinFirst();
  }

  void JoinFirst() {
    Step step = std::move(steps_.front());
    steps_.pop_front();
    PreparedList* recent = run_.recent;
    AreaWork& area = areas_.front();
    switch (step.kind) {
      case Step::kStart:
        StartArea(run_.out);
        if (recent) {
          StartArea(recent->out);
          recent->areas[area.prepared].firstAnswer = recent->answers.size();
        }
        break;
      case Step::kPiece:
        JoinPiece(run_.out, step.piece->master, area.record);
        if (recent) {
          JoinPiece(recent->out, step.piece->recent, area.record);
          recent->answers.insert(recent->answers.end(), step.piece->answers.begin(),
                                 step.piece->answers.end());
        }
        Recycle(std::move(step.piece));
        break;
      case Step::kEnd:
        area.dir->Close();
        EndArea(run_.out);
        if (recent) EndArea(recent->out);
        areas_.pop_front();
        break;
    }
  }

  ListRun& run_;
  std::deque<AreaWork> areas_;  // from the first not yet ended
  std::deque<Step> steps_;
  std::vector<std::unique_ptr<Piece>> spare_;
};

void ListArea(ListRun& run, Listing& listing, long index, const AreaRecord& record) {
  platform::ConsoleWriteLn(record.AreaName.str());
  AreaWork& area = listing.BeginArea(record);
  area.dir = std::make_unique<dos::RecordFile>(kDirRecordSize);
  dos::RecordFile& dir = *area.dir;
  uint16_t fileCount = 0;
  if (int r = OpenDirFile(DataPath, record, dir, fileCount))
    listing.Fail(r, DirFileName(DataPath, record));
  for (std::size_t left = fileCount; left > 0;) {
    platform::CheckSignals();
    std::unique_ptr<Piece> piece = listing.NewPiece();
    // What the buffer holds, which the header's read has brought first.
    piece->count = dir.TakeRecords(left, piece->records, piece->offset);
    if (!piece->count) {
      listing.Recycle(std::move(piece));
      listing.Fail(dir.IOResult(), DirFileName(DataPath, record));
    }
    left -= piece->count;
    // The directory is looked up before the first search.
    if (!area.searched && SearchesIn(run, *piece)) {
      ShortString directory = SearchedDirectory(area.downloadPath);
      area.files = dos::FilesOf(directory);
      area.searched = true;
      TellDirectoryProblem(index, record, directory);
    }
    listing.Give(std::move(piece), area);
  }
  listing.CloseArea();
}

// What the selected areas will be listed from, in the order of the areas:
// the directories their files are searched in and their .dir files. A record
// of the area file that cannot be read ends the plan; the listing, which
// reads the file again, reports it.
struct AreaPlan {
  std::vector<std::string> dirs, dirFiles;
  uint64_t dirFileBytes = 0;  // of the .dir files together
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
    plan.dirFileBytes += dos::StampOf(plan.dirFiles.back()).size;
  }
  return plan;
}

// What the selected areas will be listed from; nothing where the area file
// does not open (the listing reports that).
AreaPlan PlanListing() {
  dos::RecordFile areas(kAreaRecordSize);
  if (OpenAreaFile(DataPath, areas) != 0) return {};
  long count = areas.Size();
  if (count < 0) return {};
  return PlanAreas(areas, count);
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

void ListAreas(ListRun& run) {
  ShortString areaFile = AreaFileName(DataPath);
  Listing listing(run);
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
    if (int r = areas.Read(&area)) listing.Fail(r, areaFile);
    if (run.out.web) run.out.web->SetAreaIndex(i);
    if (run.recent && run.recent->out.web) run.recent->out.web->SetAreaIndex(i);
    if (AreaTable[i].Selected) ListArea(run, listing, i, area);
  }
  listing.Finish();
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
  PreparedWeb = WebList::Start(2, run.date, run.stamp, Config.DaysRecent.get(), read, true);
  if (WebOutputs.AnyRecent() && !PreparedWeb) return;  // the Recent run reports it too
  Prepared = StartPreparedRecent(run.today, startNs, run.stamp, PreparedWeb.get());
  if (!Prepared) PreparedWeb.reset();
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
  for (uint32_t k = 1; k <= fileCount; ++k) {
    platform::CheckSignals();
    const void* record = dir.ReadInPlace();
    if (!record) return false;
    const FileRecord& file = *static_cast<const FileRecord*>(record);
    if (Age(run, file) >= run.daysRecent || !Searched(run, file)) continue;
    std::string_view name = ListedName(file.FileName.view(), buffer);
    if (!searched) files = dos::FilesOf(SearchedDirectory(downloadPath));
    searched = true;
    if (at == end || prepared.answers[at++] != Online(files, downloadPath, name)) return false;
  }
  return at == end;
}

// The Recent run of a batch run: puts the prepared list in place when it
// still holds. Returns false when the list has to be made anew.
bool UsePreparedRecent(ListRun& run, std::string& listPath) {
  std::unique_ptr<PreparedList> prepared = std::move(Prepared);
  std::unique_ptr<WebList> web = std::move(PreparedWeb);
  UsedPrepared = false;
  if (!prepared) return false;
  if (web && !web->Settle()) return false;  // made anew, with its web outputs
  auto sameAnswers = [&](const PreparedArea& area, std::size_t first, std::size_t count) {
    return SameAnswersNow(run, *prepared, area, first, count);
  };
  if (!PreparedStillTrue(*prepared, run.today, sameAnswers)) return false;
  UsedPrepared = true;
  for (const PreparedArea& area : prepared->areas)
    platform::ConsoleWriteLn(area.record.AreaName.str());
  if (int r = prepared->out.file.Commit()) RunError(r, prepared->out.name);
  FilesListed = prepared->out.total.files;
  listPath = prepared->out.file.HostPath();
  if (web) web->Place();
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
  FilesListed = out.total.files;
}

}  // namespace

void ForgetPreparedList() {
  Prepared.reset();
  PreparedWeb.reset();
}

bool RecentWasPrepared() { return UsedPrepared; }

uint64_t ListedFileCount() { return FilesListed; }

void MakeList(uint8_t listKind, bool batch) {
  int64_t startNs = dos::ClockNs();
  ShowProgressPanel();
  // One run of the BBS at a time: a batch run holds the lock already, a
  // list from the setup screens takes it for the list and its archiver.
  platform::RunLock lock([] { platform::ConsoleWriteLn("Waiting for another run of this BBS"); });
  // The directories of the files read are walked once in the run.
  dos::WalkMemo walks;
  ListRun run;
  StartRun(run, listKind);
  if (run.out.name.empty())
    RunErrorAbout(dos::kPathNotFound, listKind == 1 ? "the Master file name is empty"
                                                    : "the Recent file name is empty");

  std::string preparedPath;
  if (listKind != 1 && batch && UsePreparedRecent(run, preparedPath)) {
    RunArchiver(listKind, preparedPath);
    return;
  }
  ForgetPreparedList();
  const AreaPlan planned = PlanListing();
  // Every helper thread of the run ends with it.
  platform::Background background(WorkOf(planned));
  // The download directories and the .dir files are read ahead from here on,
  // while the run examines the files it reads and begins its lists.
  auto plan = std::make_unique<dos::DirectoryPlan>(planned.dirs, planned.dirFiles);

  // Written under a temporary name: a run that fails leaves the previous list.
  // The files the run reads, examined once for every file it writes.
  const ReadFiles read = IdentifyReadFiles(true);
  if (int r = ReadFileConflict(run.out.name, read)) RunError(r, run.out.name);
  if (int r = run.out.file.CreateReplacing(run.out.name)) RunError(r, run.out.name);
  if (listKind == 1 && batch) WebList::CheckTargets(read);  // the Recent list's too
  if (listKind == 1 && batch && MakeRecent) PrepareRecent(run, startNs, read);
  std::unique_ptr<WebList> web;  // the list's web outputs, from the same records
  if (batch) web = WebList::Start(listKind, run.date, run.stamp, Config.DaysRecent.get(), read);
  run.out.web = web.get();
  CopyHeader(run.out, listKind == 1 ? Config.MasterHeader.str() : Config.RecentHeader.str());
  AppendTitleBlock(run.out.text, listKind, run.stamp, Config.DaysRecent.get());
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

  RunArchiver(listKind, run.out.file.HostPath());
}
