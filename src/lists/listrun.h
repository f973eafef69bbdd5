// The values of one list run, taken at its start, and the list it writes.
#pragma once

#include <cstdint>

#include "lists/daynumber.h"
#include "lists/listkind.h"
#include "lists/listoutput.h"
#include "platform/dos/types.h"
#include "platform/sys/host.h"

struct PreparedList;
class FileStats;

// The values of one list run.
struct ListRun {
  ListKind kind = kMasterList;
  int32_t today = 0;  // DayCount of today
  int todayYear = 0;
  platform::Date date;  // today
  ShortString stamp;
  int daysRecent = 0;
  bool showOffline = false;
  bool showUnval = false;
  ListOutput out;
  PreparedList* recent = nullptr;  // the Recent list formed alongside, if any
  FileStats* stats = nullptr;      // the statistics of the records read, if asked for
  DayTable days;                   // the day counts of the two-digit years around today
};
