#include "config/config.h"

#include "bbs/bbsfiles.h"
#include "platform/errors.h"
#include "run/run.h"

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
    entry.AreaNumber = kNoAreaNumber;
  }
  LastArea = -1;
  dos::RecordFile areas(kAreaRecordSize);
  if (OpenAreaFile(DataPath, areas) != 0) return;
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
    AreaTable[i].AreaNumber = number;
  }
}

void LoadSetup() {
  LoadConfigRecord();
  ShortString path;
  if (ReportFileError(ReadDataPath(path), "status.dat")) ShutDown();
  DataPath = path;
  LoadAreaTable();
}

// Each entry's selection goes back under the AreaNumber it was loaded with,
// so areas that the BBS added or removed meanwhile do not shift the choices
// onto other areas; numbers no entry has keep their bytes. The area file is
// still opened and measured, and its failures stop the save.
void SaveSetup() {
  ShortString areaFile = AreaFileName(DataPath);
  dos::RecordFile areas(kAreaRecordSize);
  if (int r = OpenAreaFile(DataPath, areas)) RunError(r, areaFile);
  if (areas.Size() < 0) RunError(areas.IOResult(), areaFile);
  areas.Close();
  for (int i = 0; i <= LastArea && i < kMaxAreas; ++i) {
    uint16_t number = AreaTable[i].AreaNumber;
    if (number < kMaxAreas) Config.AreaFlags[number] = AreaTable[i].Selected;
  }

  ConfigFile.Close();
  dos::RecordFile out(kConfigRecordSize);
  if (int r = out.CreateReplacing(ConfigFileName)) RunError(r, ConfigFileName);
  if (int r = out.Write(&Config)) RunError(r, ConfigFileName);
  if (int r = out.Commit()) RunError(r, ConfigFileName);
}
