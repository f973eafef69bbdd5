// Opening and reading the BBS's files, for reading only. The area file and
// the .dir files lie in the data directory named by status.dat (dataPath).
#pragma once

#include <cstdint>

#include "bbs/records.h"
#include "platform/dos/dosfile.h"

// Reads DataPath from record 0 of status.dat in the current directory.
// Returns 0 and sets dataPath, or the error number of the open or the read.
int ReadDataPath(ShortString& dataPath);

// Opens dataPath + "uploads.dat" as a file of area records; the error number.
int OpenAreaFile(const ShortString& dataPath, dos::RecordFile& file);
ShortString AreaFileName(const ShortString& dataPath);

// Opens dataPath + DirName + ".dir" and reads its header into fileCount; the
// error number of the open or the read. The file is left open on success.
int OpenDirFile(const ShortString& dataPath, const AreaRecord& area, dos::RecordFile& file,
                uint16_t& fileCount);
ShortString DirFileName(const ShortString& dataPath, const AreaRecord& area);
