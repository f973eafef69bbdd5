// The report of --orphans=FILE: for each selected area, the files of its
// download directory that no record of any area downloading from that
// directory names, this program's own files left out; one UTF-8 line each,
// then a count line for every selected area.
#pragma once

#include <vector>

#include "bbs/records.h"
#include "config/config.h"
#include "lists/listrequest.h"
#include "platform/dos/types.h"

// The list run writes the report its request names (request.orphanReport:
// the first list of a batch run that asks for it). Before anything is
// written: the report may not take a file that the run reads (read, as
// IdentifyReadFiles(true) gives them) nor one that it writes besides (5); a
// failure is the run-time error stop.
void CheckOrphanReport(const ListRequest& request, const ReadFiles& read);

// Finds the files (areas: the area file's records, up to kMaxAreas) and
// writes the report, under a temporary name put in place once
// complete; a failure is the run-time error stop.
void WriteOrphanReport(const ListRequest& request, const std::vector<AreaRecord>& areas);
