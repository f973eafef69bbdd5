// The configuration record and its file, and the in-memory area table.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bbs/records.h"
#include "platform/dos/dosfile.h"
#include "platform/dos/filestamp.h"
#include "platform/dos/types.h"
#include "platform/pc/runlock.h"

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

// What the load of the configuration file gave: 0, or the error number of
// its open or of its read (NewConfig is then set and the defaults taken).
extern int ConfigLoadError;
// Why the load found no configuration, for a message: "not found", or for a
// file that is there "cannot be read (access denied)" and the like.
std::string ConfigLoadProblem();

void SetConfigDefaults();
void LoadSetup();
// Holds the BBS's run lock while it saves, waiting for it as wait says.
void SaveSetup(const platform::LockWait& wait = {});

// 0 when a file the program writes may take the name; 5 when the name names
// a file that the program reads: status.dat, the area file or the .dir file
// of any area of it, and for a list also either header and the configuration
// file (the same file, or the same name of one that does not exist yet); or
// the error number of a file that could not be examined. Costs a stat of each
// of those names and one read of the area file.
int ReadFileConflict(const ShortString& name, bool isList);
// The same for several names in turn: the files read are examined once.
struct ReadFiles {
  std::vector<dos::FileIdentity> identities;
  std::vector<int> errors;             // of each, as examining it gave
  std::vector<ShortString> names;      // of each
  std::vector<dos::FileStamp> stamps;  // of each, from the same look
};
ReadFiles IdentifyReadFiles(bool isList);
// The .dir files of the areas (records as ReadAreaRecords gave them), examined
// the same way; a list run needs their sizes before the rest.
ReadFiles IdentifyDirFiles(const std::vector<AreaRecord>& areas);
// The files read: the others examined now, then dirFiles.
ReadFiles IdentifyReadFiles(bool isList, const ReadFiles& dirFiles);
// The records of the area file that can be read, in order, up to kMaxAreas;
// none when it does not open. The run's reports of the file are its own.
std::vector<AreaRecord> ReadAreaRecords();
int ReadFileConflict(const ShortString& name, const ReadFiles& read);
// The run-time error stop for a name that ReadFileConflict refuses for
// read: when the name is one of read's files (the program's own rule, not
// the system's), a line "<name> is <what(its index)>" comes before the
// report; an error examining a file gives the bare report. Returns when the
// name may be written.
void RefuseConflict(const ShortString& name, const ReadFiles& read,
                    const std::function<std::string(std::size_t)>& what);
// The same for the files the run reads: "<name> is a file this run reads",
// with the name of that file where it is another.
void RefuseReadFile(const ShortString& name, const ReadFiles& read);
// The named files examined the same way (an empty name is left out), for a
// name to be compared with others than the files read.
ReadFiles IdentifyFiles(const std::vector<ShortString>& names);
