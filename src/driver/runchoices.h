// The choices of one batch run on its command line, none of them saved:
// --days=N (DaysRecent for this run), --areas=LIST (its areas in place of the
// saved selection), --sort=KEY and --reverse (the order of the files inside
// each area, lists/fileorder.h) and --orphans=FILE (lists/orphans.h). Their
// rows are in the table of long options (driver/options.cpp).
#pragma once

#include <string_view>

#include "driver/options.h"
#include "lists/listrequest.h"
#include "platform/dos/types.h"

// The order of the files inside each area (--sort, --reverse), and the file
// of the report of the files no record names (--orphans), or empty; the
// batch run hands them to its list runs.
extern FileOrder ListFileOrder;
extern ShortString OrphanReport;

void TakeDays(const LongOption& option, std::string_view value);
void TakeAreas(const LongOption& option, std::string_view value);
void TakeSort(const LongOption& option, std::string_view value);
void TakeReverse(const LongOption& option, std::string_view value);
void TakeOrphans(const LongOption& option, std::string_view value);

// Forgets the choices; before the command line is read.
void ResetRunChoices();
// After the command line: refuses the choices without -M or -N, and
// --reverse without --sort (status 1, before anything is read).
void RefuseRunChoicesWithoutLists();
// After the load: refuses the choices of a run that is not a batch run after
// all, and an area of --areas past the last one of the area file (status 1,
// before anything is written); then puts DaysRecent and the selection of
// this run in place in memory, where no batch run saves them.
void ApplyRunChoices();
