// The selected areas listed: the records of an area a buffer's read of its
// .dir file at a time, each file classified once and given to every sink of
// the run whose filter takes it.
#include "lists/listareas.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bbs/bbsfiles.h"
#include "lists/fileline.h"
#include "lists/notices.h"
#include "platform/errors.h"
#include "run/run.h"

namespace {

// An area being listed.
struct AreaWork {
  explicit AreaWork(const AreaRecord& r) : record(r), place(r.DownloadPath.str()) {}
  const AreaRecord& record;
  SearchPlace place;      // its files, looked up before the first search
  bool searched = false;  // place.files is looked up
};

// The directory is looked up before the first search of the area's files.
void LookUpDirectory(AreaWork& area, long index) {
  ShortString directory = SearchedDirectory(area.place.downloadPath);
  area.place.files = dos::FilesOf(directory);
  area.searched = true;
  TellDirectoryProblem(index, area.record, directory);
}

// Whether some sink of the run takes every file, not only the recent ones.
bool AnyTakesAll(const ListRun& run) {
  for (const RunSink& s : run.sinks)
    if (!s.recentOnly) return true;
  return false;
}

// The most records classified before the sinks take them.
constexpr std::size_t kBatchRecords = 256;

// The files of a batch of records that the sinks take: every one, and the
// recent ones; each classified once.
struct Batch {
  ListedFile files[kBatchRecords];
  ListedFile* taken[2][kBatchRecords];  // [recentOnly]
  std::size_t count[2] = {};
  Totals totals[2];  // of the files listed among them
  std::span<ListedFile* const> Taken(bool recentOnly) const {
    return {taken[recentOnly], count[recentOnly]};
  }
};

// Classifies the records of a batch (count of them, at most kBatchRecords,
// at records) once.
void ClassifyBatch(ListRun& run, AreaWork& area, long index, const char* records, std::size_t count,
                   bool takesAll, Batch& batch) {
  batch.count[0] = batch.count[1] = 0;
  batch.totals[0] = batch.totals[1] = Totals();
  for (std::size_t k = 0; k < count; ++k, records += kDirRecordSize) {
    const FileRecord& file = *reinterpret_cast<const FileRecord*>(records);
    bool recent = Age(run, file) < run.daysRecent;
    if (!recent && !takesAll) continue;
    if (!area.searched && Searched(run, file)) LookUpDirectory(area, index);
    ListedFile& listed = batch.files[k];
    Classify(run, file, area.place, listed.line);
    listed.record = &file;
    listed.size = FileSize(file);
    listed.recent = recent;
    batch.taken[0][batch.count[0]++] = &listed;
    if (recent) batch.taken[1][batch.count[1]++] = &listed;
    if (!listed.line.listed) continue;
    uint64_t bytes = listed.line.online ? listed.size : 0;
    ++batch.totals[0].files;
    batch.totals[0].bytes += bytes;
    if (!recent) continue;
    ++batch.totals[1].files;
    batch.totals[1].bytes += bytes;
  }
}

// Gives the batch to every sink, each the files its filter takes.
void Feed(ListRun& run, const Batch& batch) {
  for (RunSink& s : run.sinks) {
    s.sink->Files(batch.Taken(s.recentOnly));
    s.area.files += batch.totals[s.recentOnly].files;
    s.area.bytes += batch.totals[s.recentOnly].bytes;
  }
}

// The .dir file's records, a buffer's read at a time: records holds those of
// the last read (and goes back to the file for the next one).
struct DirRecords {
  dos::RecordFile file{kDirRecordSize};
  std::vector<char> records;
};

// A .dir file that cannot be read stops the run; the report says whose it is.
[[noreturn]] void DirFileError(const ListRun& run, long index, const AreaRecord& record, int code) {
  RunErrorAfter(
      AreaLabel(index, record) + ": its .dir file cannot be read: " + dos::ErrorReason(code), code,
      DirFileName(run.request->dataPath, record));
}

void ListArea(ListRun& run, DirRecords& dir, Batch& batch, long index, const AreaRecord& record) {
  run.progress->Line(record.AreaName.str());
  AreaWork area(record);
  for (RunSink& s : run.sinks) {
    s.sink->Area(index, record);
    s.area = Totals();
  }
  uint16_t fileCount = 0;
  if (int r = OpenDirFile(run.request->dataPath, record, dir.file, fileCount))
    DirFileError(run, index, record, r);
  const bool takesAll = AnyTakesAll(run);
  for (std::size_t left = fileCount; left > 0;) {
    platform::CheckSignals();
    std::size_t offset = 0;
    std::size_t count = dir.file.TakeRecords(left, dir.records, offset);
    if (!count) DirFileError(run, index, record, dir.file.IOResult());
    left -= count;
    const char* at = dir.records.data() + offset;
    for (std::size_t k = 0; k < count; k += kBatchRecords) {
      std::size_t n = std::min(kBatchRecords, count - k);
      ClassifyBatch(run, area, index, at + k * kDirRecordSize, n, takesAll, batch);
      Feed(run, batch);
    }
  }
  dir.file.Close();
  for (RunSink& s : run.sinks) {
    s.sink->AreaEnd(s.area);
    s.total.files += s.area.files;
    s.total.bytes += s.area.bytes;
  }
}

}  // namespace

void ListAreas(ListRun& run) {
  const ShortString& dataPath = run.request->dataPath;
  ShortString areaFile = AreaFileName(dataPath);
  dos::RecordFile areas(kAreaRecordSize);
  if (int r = OpenAreaFile(dataPath, areas)) {
    ReportFileError(r, areaFile);
    ShutDown();
  }
  long count = areas.Size();
  if (count < 0) RunError(areas.IOResult(), areaFile);
  DirRecords dir;
  auto batch = std::make_unique<Batch>();
  // Records past the table's 1024 entries are never listed.
  for (long i = 0; i < count && i < kMaxAreas; ++i) {
    AreaRecord area;
    if (int r = areas.Read(&area)) RunError(r, areaFile);
    if (run.request->areas[i].Selected) ListArea(run, dir, *batch, i, area);
  }
  areas.Close();
}
