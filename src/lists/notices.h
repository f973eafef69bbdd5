// What a list run tells the sysop without stopping: a download directory that
// cannot be read, a header that is there but cannot be used. Each is told
// once per program run (run/run.h, TellNotice) and ends the run with the
// notice status; the lists are made as they would be without it.
#pragma once

#include <string>

#include "bbs/records.h"
#include "platform/dos/types.h"

// How a message names an area: "Area 23 (Sysop Tools)", its index in the
// area file (as the Areas selection screen shows it) and its name, in code
// page 437.
std::string AreaLabel(long index, const AreaRecord& area);

// After the lookup of an area's download directory (the area's index in the
// area file, as the Areas selection screen shows it): tells why it could not
// be read, when it was for another reason than its not being there.
void TellDirectoryProblem(long index, const AreaRecord& area, const ShortString& directory);

// A header file that is there but could not be opened or read (error, the
// DOS error number); the list goes without it.
void TellHeaderProblem(const ShortString& headerName, int error);
