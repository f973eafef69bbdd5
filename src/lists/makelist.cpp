#include "lists/makelist.h"

#include <string>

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

constexpr std::size_t kListBufferSize = 5120;

// Counts and byte totals are kept in 64 bits, so they never wrap.
struct Totals {
  uint64_t files = 0;
  uint64_t bytes = 0;
};

// The values of one list run.
struct ListRun {
  uint8_t kind = 1;
  ShortString listName;
  uint16_t today = 0;  // DayNumber of today
  int todayYear = 0;
  ShortString stamp;
  int daysRecent = 0;
  bool showOffline = false;
  bool showUnval = false;
  Totals total;
  std::string text;  // the piece being written
};

// A record's text field, read in place.
template <std::size_t N>
std::string_view View(const PString<N>& field) {
  return {field.text, field.size()};
}

void Put(ListRun& run, dos::TextWriter& list) {
  if (int r = list.Write(run.text)) RunError(r, run.listName);
  run.text.clear();
}

void ShowProgressPanel() {
  DrawBox(10, 7, 53, 24, 0, 4, 4);
  platform::Window(12, 8, 52, 23);
  SetColours(15, 4);
  platform::ClrScr();
}

// The header file's lines; one that is not named or does not open gives none.
void CopyHeader(ListRun& run, dos::TextWriter& list, const ShortString& headerName) {
  if (headerName.empty()) return;
  dos::TextReader header;
  if (header.Open(headerName) != 0) return;
  std::string line;
  while (header.ReadLine(line)) {
    run.text += line;
    run.text += "\r\n";
    Put(run, list);
  }
  header.Close();
}

bool Recent(const ListRun& run, const FileRecord& file) {
  FullDate date = FileDateToDate(View(file.FileDate), run.todayYear);
  int age = FileAge(run.today, DayNumber(date.day, date.month, date.year));
  return age < run.daysRecent;
}

// Forms and, when it is listed, appends one file's line; counts it.
void ListFile(ListRun& run, const FileRecord& file, bool recent, const ShortString& downloadPath,
              Totals& area) {
  bool unvalidated = Unvalidated(file);
  if (unvalidated && !run.showUnval) return;  // left out, whatever its presence
  ShortString name = ListedName(View(file.FileName));
  bool online = dos::FindFile(downloadPath, name);
  if (!online && !run.showOffline) return;
  SizeMark mark = !online       ? SizeMark::kOffline
                  : unvalidated ? SizeMark::kNotValidated
                                : SizeMark::kSize;
  uint32_t size = FileSize(file);
  bool star = run.kind == 1 && recent;
  AppendFileLine(run.text, name, mark, size, star, View(file.Description));
  ++area.files;
  if (online) area.bytes += size;
}

void ListArea(ListRun& run, dos::TextWriter& list, const AreaRecord& area) {
  platform::ConsoleWriteLn(area.AreaName.str());
  dos::RecordFile dir(kDirRecordSize);
  uint16_t fileCount = 0;
  if (int r = OpenDirFile(area, dir, fileCount)) RunError(r, DirFileName(area));
  ShortString downloadPath = area.DownloadPath.str();
  Totals areaTotal;
  bool shown = false;
  FileRecord file;
  for (uint32_t k = 1; k <= fileCount; ++k) {
    platform::CheckSignals();
    if (int r = dir.Read(&file)) RunError(r, DirFileName(area));
    bool recent = Recent(run, file);
    if (run.kind != 1 && !recent) continue;
    if (!shown) {
      DrawAreaBox(run.text, Config.BoxBorder, area.AreaName.str());
      shown = true;
    }
    ListFile(run, file, recent, downloadPath, areaTotal);
    if (!run.text.empty()) Put(run, list);
  }
  dir.Close();
  if (!shown) return;
  AppendAreaTotal(run.text, areaTotal.files, areaTotal.bytes);
  Put(run, list);
  run.total.files += areaTotal.files;
  run.total.bytes += areaTotal.bytes;
}

void ListAreas(ListRun& run, dos::TextWriter& list) {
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
    if (AreaTable[i].Selected) ListArea(run, list, area);
  }
  areas.Close();
}

ListRun StartRun(uint8_t listKind) {
  ListRun run;
  run.kind = listKind;
  run.listName = listKind == 1 ? Config.MasterFile.str() : Config.RecentFile.str();
  platform::Date today = dos::Today();
  run.today = DayNumber(static_cast<int16_t>(today.day), static_cast<int16_t>(today.month),
                        static_cast<int16_t>(today.year));
  run.todayYear = today.year;
  run.daysRecent = Config.DaysRecent.get();
  run.showOffline = Config.ShowOffline != 0;
  run.showUnval = Config.ShowUnval != 0;
  run.stamp = DateStamp(today);
  dos::ForgetDirectories();
  return run;
}

}  // namespace

void MakeList(uint8_t listKind) {
  ShowProgressPanel();
  ListRun run = StartRun(listKind);

  // Written under a temporary name: a run that fails leaves the previous list.
  dos::TextWriter list(kListBufferSize);
  if (int r = list.CreateReplacing(run.listName)) RunError(r, run.listName);
  CopyHeader(run, list, listKind == 1 ? Config.MasterHeader.str() : Config.RecentHeader.str());
  AppendTitleBlock(run.text, listKind, run.stamp, Config.DaysRecent.get());
  Put(run, list);

  ListAreas(run, list);

  AppendGrandTotal(run.text, run.total.files, run.total.bytes);
  Put(run, list);
  if (int r = list.Commit()) RunError(r, run.listName);

  RunArchiver(listKind);

  if (!MakeMaster && !MakeRecent) {
    platform::Window(1, 1, 80, 25);
    PaintBackdrop(2);
    DrawBox(42, 7, 53, 10, 0, 4, 4);
  }
}
