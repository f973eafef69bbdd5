#include "config/config.h"

#include <functional>
#include <string>
#include <vector>

#include "bbs/bbsfiles.h"
#include "platform/dos/drives.h"
#include "platform/dos/errors.h"
#include "platform/pc/runlock.h"
#include "run/run.h"

ConfigRecord Config;
AreaEntry AreaTable[kMaxAreas];
int16_t LastArea = -1;
ShortString DataPath;
dos::RecordFile ConfigFile(kConfigRecordSize);
int ConfigLoadError = 0;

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
// holds less than one whole record, gives the defaults and NewConfig (and
// keeps its error number for the message of a batch run that cannot be).
static void LoadConfigRecord() {
  ConfigFile.Close();
  ConfigLoadError = ConfigFile.OpenRead(ConfigFileName);
  if (!ConfigLoadError) ConfigLoadError = ConfigFile.Read(&Config);
  if (ConfigLoadError) {
    ConfigFile.Close();
    NewConfig = true;
    SetConfigDefaults();
  }
}

std::string ConfigLoadProblem() {
  if (ConfigLoadError == dos::kFileNotFound || ConfigLoadError == dos::kPathNotFound)
    return "not found";
  if (ConfigLoadError == dos::kAccessDenied) return "cannot be read (access denied)";
  return "cannot be read (" + dos::ErrorReason(ConfigLoadError) + ")";
}

// Fills the area table from uploads.dat. A missing area file gives an empty
// table; the list run and the save report it themselves. One that is there
// but cannot be read stops the run: an empty table would make lists without
// their areas.
static void LoadAreaTable() {
  for (auto& entry : AreaTable) {
    entry.Selected = 0;
    entry.Name.clear();
    entry.AreaNumber = kNoAreaNumber;
  }
  LastArea = -1;
  dos::RecordFile areas(kAreaRecordSize);
  int r = OpenAreaFile(DataPath, areas);
  if (r == dos::kFileNotFound || r == dos::kPathNotFound) return;
  if (r) RunError(r, AreaFileName(DataPath));
  long count = areas.Size();
  if (count < 0) RunError(areas.IOResult(), AreaFileName(DataPath));
  LastArea = static_cast<int16_t>(std::min<long>(count - 1, INT16_MAX));
  for (int i = 0; i <= LastArea && i < kMaxAreas; ++i) {
    AreaRecord area{};
    if (int e = areas.Read(&area)) RunError(e, AreaFileName(DataPath));  // whole records only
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
void SaveSetup(const platform::LockWait& wait) {
  platform::RunLock lock(Config.MasterFile.str(),
                         wait);  // never while a run of this BBS makes its lists
  RefuseReadFile(ConfigFileName, IdentifyReadFiles(false));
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

std::vector<AreaRecord> ReadAreaRecords() {
  std::vector<AreaRecord> records;
  dos::RecordFile areas(kAreaRecordSize);
  if (OpenAreaFile(DataPath, areas) != 0) return records;
  long count = areas.Size();
  for (long i = 0; i < count && i < kMaxAreas; ++i) {
    AreaRecord area;
    if (areas.Read(&area) != 0) break;
    records.push_back(area);
  }
  return records;
}

// The names of the files the program reads besides the .dir files: the
// BBS's own, and for a list the headers and the configuration file.
static std::vector<ShortString> ReadFileNames(bool isList) {
  std::vector<ShortString> names = {"status.dat", AreaFileName(DataPath)};
  if (isList) {
    names.push_back(Config.MasterHeader.str());
    names.push_back(Config.RecentHeader.str());
    names.push_back(ConfigFileName);
  }
  return names;
}

static std::vector<ShortString> DirFileNames(const std::vector<AreaRecord>& areas) {
  std::vector<ShortString> names;
  for (const AreaRecord& area : areas) names.push_back(DirFileName(DataPath, area));
  return names;
}

ReadFiles IdentifyFiles(const std::vector<ShortString>& names) {
  ReadFiles files;
  for (const ShortString& name : names) {
    if (name.empty()) continue;  // no header, no such file
    int err = 0;
    dos::FileIdentity identity;
    files.stamps.push_back(dos::StampOf(name, identity, err));
    files.identities.push_back(identity);
    files.errors.push_back(err);
    files.names.push_back(name);
  }
  return files;
}

ReadFiles IdentifyDirFiles(const std::vector<AreaRecord>& areas) {
  return IdentifyFiles(DirFileNames(areas));
}

ReadFiles IdentifyReadFiles(bool isList, const ReadFiles& dirFiles) {
  ReadFiles files = IdentifyFiles(ReadFileNames(isList));
  auto append = [](auto& to, const auto& from) { to.insert(to.end(), from.begin(), from.end()); };
  append(files.identities, dirFiles.identities);
  append(files.errors, dirFiles.errors);
  append(files.names, dirFiles.names);
  append(files.stamps, dirFiles.stamps);
  return files;
}

ReadFiles IdentifyReadFiles(bool isList) {
  std::vector<ShortString> names = ReadFileNames(isList);
  std::vector<ShortString> dirFiles = DirFileNames(ReadAreaRecords());
  names.insert(names.end(), dirFiles.begin(), dirFiles.end());
  return IdentifyFiles(names);
}

// ReadFileConflict, and which of read's files name is (for its 5), or -1.
static int Conflict(const ShortString& name, const ReadFiles& read, long& which) {
  which = -1;
  int err = 0;
  dos::FileIdentity target = dos::IdentityOf(name, err);
  if (err || !target.named) return err;
  for (std::size_t i = 0; i < read.identities.size(); ++i) {
    if (read.errors[i]) return read.errors[i];
    if (dos::SameFile(target, read.identities[i])) {
      which = static_cast<long>(i);
      return dos::kAccessDenied;
    }
  }
  return dos::kOk;
}

int ReadFileConflict(const ShortString& name, const ReadFiles& read) {
  long which = -1;
  return Conflict(name, read, which);
}

void RefuseConflict(const ShortString& name, const ReadFiles& read,
                    const std::function<std::string(std::size_t)>& what) {
  long which = -1;
  int r = Conflict(name, read, which);
  if (r == dos::kOk) return;
  if (which < 0) RunError(r, name);
  RunErrorAfter(std::string(name) + " is " + what(static_cast<std::size_t>(which)), r, name);
}

void RefuseReadFile(const ShortString& name, const ReadFiles& read) {
  RefuseConflict(name, read, [&](std::size_t i) {
    std::string line = "a file this run reads";
    if (!dos::SameIgnoringCase(read.names[i], name)) line += " (" + read.names[i] + ")";
    return line;
  });
}

int ReadFileConflict(const ShortString& name, bool isList) {
  return ReadFileConflict(name, IdentifyReadFiles(isList));
}
