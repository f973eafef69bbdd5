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
#include "lists/fileorder.h"
#include "lists/notices.h"
#include "platform/dos/errors.h"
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

// The records of a batch, at most kBatchRecords: the k-th is the record at
// records + order[k] (sorted) or records + k, counted in records; place: that
// of records in its .dir file.
struct BatchRecords {
  const char* records;
  uint32_t place;
  std::size_t count;
  const uint32_t* order = nullptr;
};

// Classifies the records of a batch once.
template <bool kSorted>
void ClassifyBatch(ListRun& run, AreaWork& area, long index, const BatchRecords& in, bool takesAll,
                   Batch& batch) {
  batch.count[0] = batch.count[1] = 0;
  batch.totals[0] = batch.totals[1] = Totals();
  for (std::size_t k = 0; k < in.count; ++k) {
    uint32_t at = kSorted ? in.order[k] : static_cast<uint32_t>(k);
    const FileRecord& file =
        *reinterpret_cast<const FileRecord*>(in.records + std::size_t{at} * kDirRecordSize);
    bool recent = Age(run, file) < run.daysRecent;
    if (!recent && !takesAll) continue;
    if (!area.searched && (run.findsAll || Searched(run, file))) LookUpDirectory(area, index);
    ListedFile& listed = batch.files[k];
    Classify(run, file, area.place, listed.line);
    if (run.findsAll) listed.found = FoundAfterClassify(area.place, file, listed.line);
    listed.record = &file;
    listed.place = static_cast<uint16_t>(in.place + at);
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
  // A sorted run's: the area's records together, and their order.
  std::vector<char> held;
  std::vector<uint32_t> order;
};

// Classifies the records (count of them, the first at place place of the
// .dir file) a batch at a time, in the order given (sorted) or their own, and
// feeds each batch to the sinks.
void ListRecords(ListRun& run, AreaWork& area, long index, const char* records, uint32_t place,
                 std::size_t count, const uint32_t* order, Batch& batch) {
  const bool takesAll = AnyTakesAll(run);
  for (std::size_t k = 0; k < count; k += kBatchRecords) {
    std::size_t n = std::min(kBatchRecords, count - k);
    if (order) {
      ClassifyBatch<true>(run, area, index, {records, place, n, order + k}, takesAll, batch);
    } else {
      BatchRecords in{records + k * kDirRecordSize, static_cast<uint32_t>(place + k), n};
      ClassifyBatch<false>(run, area, index, in, takesAll, batch);
    }
    Feed(run, batch);
  }
}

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
  const bool sorted = run.request->order.Sorted();
  if (sorted) dir.held.clear();
  for (std::size_t left = fileCount; left > 0;) {
    platform::CheckSignals();
    std::size_t offset = 0;
    std::size_t count = dir.file.TakeRecords(left, dir.records, offset);
    if (!count) DirFileError(run, index, record, dir.file.IOResult());
    const char* at = dir.records.data() + offset;
    auto place = static_cast<uint32_t>(fileCount - left);
    left -= count;
    if (sorted)  // listed once all are read
      dir.held.insert(dir.held.end(), at, at + count * kDirRecordSize);
    else
      ListRecords(run, area, index, at, place, count, nullptr, batch);
  }
  dir.file.Close();
  if (sorted) {
    OrderRecords(run.request->order, run, dir.held.data(), fileCount, dir.order);
    ListRecords(run, area, index, dir.held.data(), 0, fileCount, dir.order.data(), batch);
  }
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
