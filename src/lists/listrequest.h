// What a list run is asked for and how it tells its progress: the caller
// (the batch run in the driver, the Lists pop-up in the setup screens) hands
// in everything the run reads, and shows what it tells.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "config/config.h"
#include "lists/listrows.h"
#include "lists/webformat.h"
#include "platform/dos/types.h"
#include "platform/pc/runlock.h"

// Where the run's progress goes: the batch run's panel, or the pop-up's.
class ListProgress {
 public:
  virtual ~ListProgress() = default;
  // The run begins: its panel is shown, empty.
  virtual void Begin() = 0;
  // A line of the panel: an area being listed, the archiver packing.
  virtual void Line(const std::string& text) = 0;
  // How the run waits for another run of the BBS (a batch run holds the
  // lock already).
  virtual platform::LockWait Wait() = 0;
};

struct PreparedList;
class WebList;
class AnsiList;

// The order of the files inside each area of a run's outputs: the .dir
// file's, or sorted by name, date or size (--sort, --reverse;
// lists/fileorder.h).
enum class SortKey : uint8_t { kNone, kName, kDate, kSize };
struct FileOrder {
  SortKey key = SortKey::kNone;
  bool reverse = false;  // the key's order turned
  bool Sorted() const { return key != SortKey::kNone; }
};

// The Recent list that the Master run of a batch run forms alongside, with
// its web outputs, kept for the Recent run that follows; owned by the batch
// run.
struct PreparedRecent {
  PreparedRecent();
  ~PreparedRecent();
  void Forget();
  std::unique_ptr<PreparedList> list;
  std::unique_ptr<WebList> web;
  std::unique_ptr<AnsiList> ansi;
};

struct ListRequest {
  const ListRow* list = nullptr;
  const ConfigRecord* config = nullptr;
  // The selection: an entry for each place of the area file (kMaxAreas),
  // the last one loaded lastArea.
  std::span<const AreaEntry> areas;
  int lastArea = -1;
  ShortString dataPath;
  FileOrder order;  // of the files inside each area
  // Of a batch run: every web output it is asked for (each list takes its
  // own), and the Recent list prepared between its runs.
  bool batch = false;
  const WebTargets* web = nullptr;
  std::string webUrl;  // the address the outputs are published at, or empty
  PreparedRecent* prepared = nullptr;
  // The report of the files no record names that this run writes (the
  // first run of a batch run that asks for it, lists/orphans.h), or empty.
  ShortString orphanReport;
  // The Master run of a batch run that makes the Recent list too prepares it.
  bool prepareRecent = false;
};

// What the run made.
struct ListResult {
  uint64_t files = 0;         // the grand total's
  bool usedPrepared = false;  // (a Recent run) the prepared list was put in place
  // The line told when the archiver failed ("Archiver ended with status
  // ..."); empty when it went well or none ran.
  std::string archiverFailure;
};
