#include "lists/makelist.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bbs/bbsfiles.h"
#include "config/config.h"
#include "driver/driver.h"
#include "lists/archiver.h"
#include "lists/daynumber.h"
#include "lists/layout.h"
#include "platform/console.h"
#include "platform/dosfile.h"
#include "platform/dossys.h"
#include "platform/errors.h"
#include "platform/host.h"
#include "screen/boxes.h"
#include "screen/strings.h"
#include "setup/frame.h"

namespace {

// The list's output buffer. The PC kept it to 5120 bytes for want of memory;
// a larger one writes the same bytes with far fewer system calls.
constexpr std::size_t kListBufferSize = 1 << 16;

// An input whose status changed this shortly before a run began (or later)
// may change again within one tick of the file system's clock unnoticed, so a
// list prepared from it is not trusted.
int64_t SettleNs = 3'000'000'000;

// Counts and byte totals are kept in 64 bits, so they never wrap.
struct Totals {
  uint64_t files = 0;
  uint64_t bytes = 0;
};

// One list being written: its file, the piece being formed, its totals and
// the state of the current area.
struct ListOutput {
  dos::TextWriter file{kListBufferSize};
  ShortString name;
  std::string text;
  Totals total;
  Totals area;
  bool shown = false;     // the current area's heading is written
  bool prepared = false;  // the Recent list formed during the Master run
  bool failed = false;    // (prepared only) could not be written
};

// The Recent list of a batch run that makes both lists, formed during the
// Master run from the same records, with the stamps of everything it was made
// from. The Recent run puts it in place instead of reading the BBS once more
// when none of them has changed; otherwise it makes the list as usual.
struct PreparedList {
  ListOutput out;
  uint16_t today = 0;
  int64_t startNs = 0;
  std::vector<std::pair<ShortString, dos::FileStamp>> inputs;
  std::vector<ShortString> areaNames;  // for the progress window
};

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

// The lines gather in text and go to the list file a buffer's worth at a time.
constexpr std::size_t kGather = kListBufferSize;

// The prepared list is a copy: when it cannot be written, it is dropped and
// the Recent run makes its list itself, reporting what it finds.
void Put(ListOutput& out, bool all = false) {
  if (!all && out.text.size() < kGather) return;
  int r = out.failed ? 0 : out.file.Write(out.text);
  out.text.clear();
  if (r && out.prepared) out.failed = true;
  if (r && !out.prepared) RunError(r, out.name);
}

void Remember(PreparedList* prepared, const ShortString& name) {
  if (prepared) prepared->inputs.emplace_back(name, dos::StampOf(name));
}

void ShowProgressPanel() {
  DrawBox(10, 7, 53, 24, 0, 4, 4);
  platform::Window(12, 8, 52, 23);
  SetColours(15, 4);
  platform::ClrScr();
}

// The header file's lines; one that is not named or does not open gives none.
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
    Remember(recentList, DirFileName(area));
    Remember(recentList, SearchedDirectory(downloadPath));
  }
  dos::RecordFile dir(kDirRecordSize);
  uint16_t fileCount = 0;
  if (int r = OpenDirFile(area, dir, fileCount)) RunError(r, DirFileName(area));
  StartArea(run.out);
  if (recentList) StartArea(recentList->out);
  FileLine line;
  for (uint32_t k = 1; k <= fileCount; ++k) {
    platform::CheckSignals();
    const void* record = dir.ReadInPlace();
    if (!record) RunError(dir.IOResult(), DirFileName(area));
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
  Remember(run.recent, AreaFileName());
  dos::RecordFile areas(kAreaRecordSize);
  if (int r = OpenAreaFile(areas)) {
    ReportFileError(r, AreaFileName());
    ShutDown();
  }
  long count = areas.Size();
  if (count < 0) RunError(areas.IOResult(), AreaFileName());
  // Records past the table's 1024 entries are never listed.
  for (long i = 0; i < count && i < kMaxAreas; ++i) {
    AreaRecord area;
    if (int r = areas.Read(&area)) RunError(r, AreaFileName());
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

// Begins the Recent list alongside the Master list of a batch run. When its
// file cannot be created, there is none: the Recent run then reports it.
void PrepareRecent(ListRun& run, int64_t startNs) {
  auto prepared = std::make_unique<PreparedList>();
  prepared->today = run.today;
  prepared->startNs = startNs;
  ListOutput& out = prepared->out;
  out.prepared = true;
  out.name = Config.RecentFile.str();
  if (out.file.CreateReplacing(out.name) != 0) return;
  ShortString header = Config.RecentHeader.str();
  if (!header.empty()) Remember(prepared.get(), header);
  CopyHeader(out, header);
  AppendTitleBlock(out.text, 2, run.stamp, Config.DaysRecent.get());
  Put(out);
  Prepared = std::move(prepared);
  run.recent = Prepared.get();
}

// Whether everything the prepared Recent list was made from is as it was,
// and had been settled for a while before the Master run read it.
bool PreparedStillTrue(const PreparedList& prepared, const ListRun& run) {
  if (prepared.out.failed || prepared.today != run.today) return false;
  for (const auto& [name, stamp] : prepared.inputs) {
    if (!(dos::StampOf(name) == stamp)) return false;
    if (stamp.exists && stamp.ctimeNs >= prepared.startNs - SettleNs) return false;
  }
  return true;
}

// The Recent run of a batch run: puts the prepared list in place when it
// still holds. Returns false when the list has to be made anew.
bool UsePreparedRecent(const ListRun& run) {
  std::unique_ptr<PreparedList> prepared = std::move(Prepared);
  UsedPrepared = false;
  if (!prepared || !PreparedStillTrue(*prepared, run)) return false;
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

void SetPreparedListSettle(int64_t ns) { SettleNs = ns; }

bool RecentWasPrepared() { return UsedPrepared; }

void MakeList(uint8_t listKind) {
  int64_t startNs = dos::ClockNs();
  ShowProgressPanel();
  ListRun run;
  StartRun(run, listKind);

  if (listKind != 1 && UsePreparedRecent(run)) {
    RunArchiver(listKind);
    return;  // only a batch run prepares a list: the screen stays as it is
  }
  Prepared.reset();

  // Written under a temporary name: a run that fails leaves the previous list.
  if (int r = run.out.file.CreateReplacing(run.out.name)) RunError(r, run.out.name);
  if (listKind == 1 && MakeMaster && MakeRecent) PrepareRecent(run, startNs);
  CopyHeader(run.out, listKind == 1 ? Config.MasterHeader.str() : Config.RecentHeader.str());
  AppendTitleBlock(run.out.text, listKind, run.stamp, Config.DaysRecent.get());
  Put(run.out);

  ListAreas(run);

  FinishList(run.out);
  if (run.recent) FinishList(run.recent->out);

  RunArchiver(listKind);

  if (!MakeMaster && !MakeRecent) {
    platform::Window(1, 1, 80, 25);
    PaintBackdrop(2);
    DrawBox(42, 7, 53, 10, 0, 4, 4);
  }
}
