/*
 * Goes from one BBS file to the next: status.dat gives the data directory, the directory gives the
 * area file, and an area record gives its .dir file.
 */
#include "bbs/bbsfiles.h"

int ReadDataPath(ShortString& dataPath) {
  dos::RecordFile file(kStatusRecordSize);
  if (int r = file.OpenRead("status.dat")) return r;
  StatusRecord status{};
  if (int r = file.Read(&status)) return r;
  file.Close();
  dataPath = status.DataPath.str();
  return 0;
}

ShortString AreaFileName(const ShortString& dataPath) { return Cut(dataPath + "uploads.dat"); }

int OpenAreaFile(const ShortString& dataPath, dos::RecordFile& file) {
  return file.OpenRead(AreaFileName(dataPath));
}

ShortString DirFileName(const ShortString& dataPath, const AreaRecord& area) {
  return Cut(dataPath + area.DirName.str() + ".dir");
}

int OpenDirFile(const ShortString& dataPath, const AreaRecord& area, dos::RecordFile& file,
                uint16_t& fileCount) {
  if (int r = file.OpenRead(DirFileName(dataPath, area))) return r;
  DirHeader header{};
  if (int r = file.Read(&header)) return r;
  // The header was record 0, so the caller's next sequential read gets the first file record.
  fileCount = header.FileCount.get();
  return 0;
}
