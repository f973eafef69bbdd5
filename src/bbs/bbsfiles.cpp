#include "bbs/bbsfiles.h"

#include "config/config.h"

int ReadDataPath(ShortString& dataPath) {
  dos::RecordFile file(kStatusRecordSize);
  if (int r = file.OpenRead("status.dat")) return r;
  StatusRecord status{};
  if (int r = file.Read(&status)) return r;
  file.Close();
  dataPath = status.DataPath.str();
  return 0;
}

ShortString AreaFileName() { return Cut(DataPath + "uploads.dat"); }

int OpenAreaFile(dos::RecordFile& file) { return file.OpenRead(AreaFileName()); }

ShortString DirFileName(const AreaRecord& area) {
  return Cut(DataPath + area.DirName.str() + ".dir");
}

int OpenDirFile(const AreaRecord& area, dos::RecordFile& file, uint16_t& fileCount) {
  if (int r = file.OpenRead(DirFileName(area))) return r;
  DirHeader header{};
  if (int r = file.Read(&header)) return r;
  fileCount = header.FileCount.get();
  return 0;
}
