#include "config/config.h"

#include "bbs/bbsfiles.h"
#include "driver/driver.h"
#include "platform/errors.h"

ConfigRecord Config;
AreaEntry AreaTable[kMaxAreas];
int16_t LastArea = -1;
ShortString DataPath;
dos::RecordFile ConfigFile(kConfigRecordSize);

void SetConfigDefaults() {
  std::memset(Config.AreaFlags, 0, sizeof Config.AreaFlags);
  Config.DaysRecent.set(30);
  Config.ShowOffline = 0;
  Config.ShowUnval = 0;
  Config.ArchiveCmd.assign("");
  Config.MasterArc.assign("Pelorin.Zip");
  Config.MasterFile.assign("Pelorin.Lst");
  Config.MasterHeader.assign("Master.Hdr");
  Config.RecentArc.assign("New.Zip");
  Config.RecentFile.assign("Pelorin.New");
  Config.RecentHeader.assign("New.Hdr");
  Config.BoxBorder = 7;
}

// The configuration file: opened for reading only; one that does not open, or
// holds less than one whole record, gives the defaults and NewConfig.
static void LoadConfigRecord() {
  ConfigFile.Close();
  if (ConfigFile.OpenRead(ConfigFileName) != 0 || ConfigFile.Read(&Config) != 0) {
    ConfigFile.Close();
    NewConfig = true;
    SetConfigDefaults();
  }
}

// Fills the area table from uploads.dat. A missing or unreadable area file
// gives an empty table; the list run and the save report it themselves.
static void LoadAreaTable() {
  for (auto& entry : AreaTable) {
    entry.Selected = 0;
    entry.Name.clear();
  }
  LastArea = -1;
  dos::RecordFile areas(kAreaRecordSize);
  if (OpenAreaFile(areas) != 0) return;
  long count = areas.Size();
  if (count < 0) return;
  LastArea = static_cast<int16_t>(std::min<long>(count - 1, INT16_MAX));
  for (int i = 0; i <= LastArea && i < kMaxAreas; ++i) {
    AreaRecord area{};
    if (areas.Read(&area) != 0) break;
    uint16_t number = area.AreaNumber.get();
    AreaTable[i].Selected = (number < kMaxAreas && Config.AreaFlags[number] != 0) ? 1 : 0;
    AreaTable[i].Name = area.AreaName.str();
    AreaTable[i].AreaIndex = static_cast<uint16_t>(i);
  }
}

void LoadSetup() {
  LoadConfigRecord();
  ShortString path;
  if (ReportFileError(ReadDataPath(path), "status.dat")) ShutDown();
  DataPath = path;
  LoadAreaTable();
}

void SaveSetup() {
  dos::RecordFile areas(kAreaRecordSize);
  if (int r = OpenAreaFile(areas)) RunError(r, AreaFileName());
  long n = areas.Size();
  if (n < 0) RunError(areas.IOResult(), AreaFileName());
  // Records past the table's 1024 entries have no selection to give back.
  for (long i = 0; i < n && i < kMaxAreas; ++i) {
    AreaRecord area{};
    if (int r = areas.ReadAt(static_cast<std::size_t>(i), &area)) RunError(r, AreaFileName());
    uint16_t number = area.AreaNumber.get();
    if (number < kMaxAreas) Config.AreaFlags[number] = AreaTable[i].Selected;
  }
  areas.Close();

  ConfigFile.Close();
  dos::RecordFile out(kConfigRecordSize);
  if (int r = out.CreateReplacing(ConfigFileName)) RunError(r, ConfigFileName);
  if (int r = out.Write(&Config)) RunError(r, ConfigFileName);
  if (int r = out.Commit()) RunError(r, ConfigFileName);
}
