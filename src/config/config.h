// The configuration record and its file, and the in-memory area table.
#pragma once

#include <cstdint>

#include "platform/dosfile.h"
#include "platform/types.h"

constexpr std::size_t kConfigRecordSize = 1814;
constexpr int kMaxAreas = 1024;

struct ConfigRecord {
  uint8_t AreaFlags[kMaxAreas];  // by AreaNumber: 0 = not selected
  PString<40> MasterArc;         // 1024
  PString<40> MasterFile;        // 1065
  PString<40> MasterHeader;      // 1106
  PString<40> RecentArc;         // 1147
  PString<40> RecentFile;        // 1188
  PString<40> RecentHeader;      // 1229
  PString<40> ArchiveCmd;        // 1270
  LE16 DaysRecent;               // 1311
  uint8_t BoxBorder;             // 1313, 1..7
  uint8_t ShowOffline;           // 1314
  uint8_t ShowUnval;             // 1315
  uint8_t Reserved[498];         // 1316, carried unchanged
};
static_assert(sizeof(ConfigRecord) == kConfigRecordSize);
static_assert(offsetof(ConfigRecord, DaysRecent) == 1311);

constexpr uint16_t kNoAreaNumber = 0xFFFF;  // an entry that no area record filled

struct AreaEntry {
  uint16_t AreaIndex = 0;
  uint8_t Selected = 0;
  ShortString Name;                     // at most 40 characters
  uint16_t AreaNumber = kNoAreaNumber;  // the BBS's number of the area, as loaded
};

extern ConfigRecord Config;
extern AreaEntry AreaTable[kMaxAreas];
extern int16_t LastArea;  // number of area records minus 1; -1 for none
extern ShortString DataPath;
extern dos::RecordFile ConfigFile;  // open from LoadSetup until SaveSetup or ShutDown

void SetConfigDefaults();
void LoadSetup();
void SaveSetup();
