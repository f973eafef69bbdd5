// The selected areas listed: the records of an area a piece at a time, a
// buffer's read of its .dir file each, each piece's text joined to the lists
// at once.
#include "lists/pieces.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bbs/bbsfiles.h"
#include "config/config.h"
#include "lists/fileline.h"
#include "lists/layout.h"
#include "lists/notices.h"
#include "lists/prepared.h"
#include "lists/weblist.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/host.h"
#include "run/run.h"

namespace {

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
    if (run.kind != kMasterList && !recent) continue;
    Classify(run, file, piece.area->downloadPath, piece.files, line);
    bool star = run.kind == kMasterList && recent;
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
    if ((run.kind == kMasterList || Age(run, file) < run.daysRecent) && Searched(run, file))
      return true;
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

}  // namespace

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
