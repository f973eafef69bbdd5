// The values of one list run, taken at its start, and the sinks it feeds.
#pragma once

#include <cstdint>
#include <vector>

#include "lists/daynumber.h"
#include "lists/listrequest.h"
#include "lists/listrows.h"
#include "lists/listsink.h"
#include "platform/dos/types.h"
#include "platform/sys/host.h"

// A sink of the run with its list's filter and the totals of what it took.
struct RunSink {
  ListSink* sink = nullptr;
  bool recentOnly = false;  // takes only the files less than DaysRecent old
  Totals area;
  Totals total;
};

// The values of one list run.
struct ListRun {
  const ListRow* row = nullptr;
  const ListRequest* request = nullptr;
  ListProgress* progress = nullptr;
  int32_t today = 0;  // DayCount of today
  int todayYear = 0;
  platform::Date date;  // today
  ShortString stamp;
  int daysRecent = 0;
  bool showOffline = false;
  bool showUnval = false;
  DayTable days;  // the day counts of the two-digit years around today
  // In the order they are fed: a list's text file before its web outputs,
  // which take the size's digits from the line it formed.
  std::vector<RunSink> sinks;
  // A sink counts every record's download copy (the statistics): each
  // area's directory is looked up for its first record, and every file's
  // ListedFile::found is set.
  bool findsAll = false;
};
