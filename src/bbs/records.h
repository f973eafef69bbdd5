// The BBS's own record layouts, as far as the program reads them. Everything
// else in a record belongs to the BBS and is carried as bytes.
#pragma once

#include <cstdint>

#include "platform/dos/types.h"

constexpr std::size_t kStatusRecordSize = 5666;
constexpr std::size_t kAreaRecordSize = 237;
constexpr std::size_t kDirRecordSize = 146;

// status.dat, record 0.
struct StatusRecord {
  PString<255> DataPath;
  uint8_t BbsData[kStatusRecordSize - 256];
};

// uploads.dat, one record per file area.
struct AreaRecord {
  PString<40> AreaName;       // 0
  PString<12> DirName;        // 41
  PString<172> DownloadPath;  // 54, ends before 227
  LE16 AreaNumber;            // 227
  uint8_t BbsData[8];         // 229
};

// Record 0 of a .dir file.
struct DirHeader {
  uint8_t BbsData1[79];
  LE16 FileCount;  // 79
  uint8_t BbsData2[kDirRecordSize - 81];
};

// Records 1..FileCount of a .dir file.
struct FileRecord {
  PString<12> FileName;     // 0
  PString<65> Description;  // 13, ends before 79
  LE16 Blocks;              // 79, 128-byte blocks, unsigned
  uint8_t BbsData1[39];     // 81
  PString<8> FileDate;      // 120, mm/dd/yy
  uint8_t BbsData2[6];      // 129
  uint8_t FileStatus;       // 135, bit 0 = not validated
  uint8_t BbsData3[10];     // 136
};

static_assert(sizeof(StatusRecord) == kStatusRecordSize);
static_assert(sizeof(AreaRecord) == kAreaRecordSize);
static_assert(sizeof(DirHeader) == kDirRecordSize);
static_assert(sizeof(FileRecord) == kDirRecordSize);
static_assert(offsetof(AreaRecord, AreaNumber) == 227);
static_assert(offsetof(FileRecord, FileDate) == 120);
static_assert(offsetof(FileRecord, FileStatus) == 135);

// A file counts as unvalidated when its status byte is exactly 1.
inline bool Unvalidated(const FileRecord& f) { return f.FileStatus == 1; }
// Size in bytes: 0 to 8388480.
inline uint32_t FileSize(const FileRecord& f) { return uint32_t{f.Blocks.get()} * 128u; }
