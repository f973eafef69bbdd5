// The selected areas listed: the records of an area a buffer's read of its
// .dir file at a time, each file's line formed straight into the text of the
// list and of the prepared list formed alongside.
#include "lists/pieces.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bbs/bbsfiles.h"
#include "config/config.h"
#include "lists/ansilist.h"
#include "lists/fileline.h"
#include "lists/fileorder.h"
#include "lists/filestats.h"
#include "lists/layout.h"
#include "lists/notices.h"
#include "lists/prepared.h"
#include "lists/weblist.h"
#include "platform/dos/errors.h"
#include "platform/pc/console.h"
#include "platform/sys/host.h"
#include "run/run.h"

namespace {

// An area being listed.
struct AreaWork {
  explicit AreaWork(const AreaRecord& r) : record(r), place(r.DownloadPath.str()) {}
  const AreaRecord& record;
  SearchPlace place;            // its files, looked up before the first search
  bool searched = false;        // place.files is looked up
  bool webShown = false;        // the web outputs have its heading
  bool recentWebShown = false;  // and those of the prepared list
};

// The eight columns of a file line formed at room that show the file's size
// right-aligned; 0 when its line shows none there (a mark, or a size of
// more digits).
uint64_t SizeColumnOf(const char* room, const FileLine& line, uint32_t size) {
  if (line.mark != SizeMark::kSize || size >= 100'000'000) return 0;
  uint64_t column;
  std::memcpy(&column,
              room + std::max<std::size_t>(std::min<std::size_t>(line.name.size(), 255), 12),
              sizeof column);
  return column;
}

// The line of a file that came to the list (its heading first, once); its
// SizeColumnOf, for the list's web outputs (0 without them).
[[gnu::always_inline]] inline uint64_t AddLine(ListOutput& out, const AreaRecord& area,
                                               const FileRecord& file, const FileLine& line,
                                               bool star) {
  if (!out.shown) {
    AddPiece(out, ListPiece::kHeading,
             [&](std::string& text) { DrawAreaBox(text, Config.BoxBorder, area.AreaName.view()); });
    out.shown = true;
  }
  if (!line.listed) return 0;
  uint32_t size = FileSize(file);
  char* room = LineRoom(out);
  char* end = FormFileLine(room, line.name, line.mark, size, star, file.Description);
  uint64_t column = out.web ? SizeColumnOf(room, line, size) : 0;
  if (out.ansi)
    out.ansi->FileLine({room, static_cast<std::size_t>(end - room)}, line.mark, star,
                       file.Description.size());
  LineFormed(out, end);
  ++out.area.files;
  if (line.online) out.area.bytes += size;
  return column;
}

// The web outputs have the area's heading before its first file, as the
// list does; they take the size's digits from the list's line.
void FeedWeb(WebList& web, bool& shown, const AreaRecord& area, const FileRecord& file,
             uint16_t record, const FileLine& line, bool star, uint64_t sizeColumn) {
  if (!shown) web.Area(area);
  shown = true;
  if (line.listed) web.File(file, record, line.name, line.mark, star, sizeColumn);
}

// The directory is looked up before the first search of the area's files.
void LookUpDirectory(AreaWork& area, long index) {
  ShortString directory = SearchedDirectory(area.place.downloadPath);
  area.place.files = dos::FilesOf(directory);
  area.searched = true;
  TellDirectoryProblem(index, area.record, directory);
}

// Lists one file of the area (record, its place in the .dir file) into the
// list and the prepared list, and gives it to their web outputs.
void ListFile(ListRun& run, AreaWork& area, long index, const FileRecord& file, uint16_t record,
              FileLine& line) {
  bool recent = Age(run, file) < run.daysRecent;
  if (run.kind != kMasterList && !recent) return;
  // The statistics count every record, whatever the list shows of it.
  FileStats* stats = run.stats;
  if (!area.searched && (stats || Searched(run, file))) LookUpDirectory(area, index);
  Classify(run, file, area.place, line);
  if (stats) stats->File(file, FoundAfterClassify(area.place, file, line), recent);
  uint64_t column = AddLine(run.out, area.record, file, line, run.kind == kMasterList && recent);
  // The web outputs mark every recent file, also those of a Recent list.
  if (WebList* web = run.out.web)
    FeedWeb(*web, area.webShown, area.record, file, record, line, recent, column);
  PreparedList* prepared = run.recent;
  if (!prepared || !recent) return;
  if (line.searched) prepared->answers.push_back(line.online);
  column = AddLine(prepared->out, area.record, file, line, false);
  if (WebList* web = prepared->out.web)
    FeedWeb(*web, area.recentWebShown, area.record, file, record, line, recent, column);
}

// The .dir file's records, a buffer's read at a time: records holds those of
// the last read (and goes back to the file for the next one).
struct DirRecords {
  dos::RecordFile file{kDirRecordSize};
  std::vector<char> records;
  // A sorted run's: the area's records together, and their order.
  std::vector<char> held;
  std::vector<uint32_t> order;
};

// A .dir file that cannot be read stops the run; the report says whose it is.
[[noreturn]] void DirFileError(long index, const AreaRecord& record, int code) {
  RunErrorAfter(
      AreaLabel(index, record) + ": its .dir file cannot be read: " + dos::ErrorReason(code), code,
      DirFileName(DataPath, record));
}

void ListArea(ListRun& run, DirRecords& dir, long index, const AreaRecord& record) {
  platform::ConsoleWriteLn(record.AreaName.str());
  AreaWork area(record);
  if (PreparedList* recent = run.recent) {
    Remember(recent, DirFileName(DataPath, record));
    RememberArea(recent, record, SearchedDirectory(area.place.downloadPath));
    StartArea(recent->out);
  }
  StartArea(run.out);
  if (run.stats) run.stats->Area(index, record);
  uint16_t fileCount = 0;
  if (int r = OpenDirFile(DataPath, record, dir.file, fileCount)) DirFileError(index, record, r);
  FileLine line;
  bool sorted = ListFileOrder.Sorted();
  if (sorted) dir.held.clear();
  for (std::size_t left = fileCount; left > 0;) {
    platform::CheckSignals();
    std::size_t offset = 0;
    std::size_t count = dir.file.TakeRecords(left, dir.records, offset);
    if (!count) DirFileError(index, record, dir.file.IOResult());
    left -= count;
    const char* at = dir.records.data() + offset;
    if (sorted) {  // listed once all are read
      dir.held.insert(dir.held.end(), at, at + count * kDirRecordSize);
      continue;
    }
    for (std::size_t k = 0; k < count; ++k, at += kDirRecordSize)
      ListFile(run, area, index, *reinterpret_cast<const FileRecord*>(at),
               static_cast<uint16_t>(fileCount - left - count + k), line);
  }
  dir.file.Close();
  if (sorted) {
    OrderRecords(ListFileOrder, run, dir.held.data(), fileCount, dir.order);
    for (uint32_t k : dir.order)
      ListFile(run, area, index,
               *reinterpret_cast<const FileRecord*>(dir.held.data() + k * kDirRecordSize),
               static_cast<uint16_t>(k), line);
  }
  EndArea(run.out);
  if (run.recent) EndArea(run.recent->out);
}

}  // namespace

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
  DirRecords dir;
  // Records past the table's 1024 entries are never listed.
  for (long i = 0; i < count && i < kMaxAreas; ++i) {
    AreaRecord area;
    if (int r = areas.Read(&area)) RunError(r, areaFile);
    if (run.out.web) run.out.web->SetAreaIndex(i);
    if (run.recent && run.recent->out.web) run.recent->out.web->SetAreaIndex(i);
    if (AreaTable[i].Selected) ListArea(run, dir, i, area);
  }
  areas.Close();
}
