// The run state shared by every layer of the program, and the two ways a
// lower layer ends the run: the fatal file report with ShutDown, and (in
// platform/errors.h) the run-time error stop. Both only throw; the program
// entry does the ending.
#pragma once

#include <cstdint>

#include "platform/types.h"

extern ShortString ConfigFileName;
extern bool NewConfig;
extern bool MakeMaster;
extern bool MakeRecent;
extern uint8_t SavedCursor[2];  // start and end scan line

// The exit status of a run that went well but for an archiver that failed.
constexpr int kArchiverFailedStatus = 102;
// Set when an archiver of this run ended with a status other than 0; the
// program entry then ends with kArchiverFailedStatus unless the run ended
// with an error number of its own. Cleared by ResetRunEnd.
extern bool ArchiverFailed;

// Writes "Error, file: " and the name (and "File not found" for 2) through
// the console and keeps the report for stderr. True when code is not 0.
bool ReportFileError(int code, const ShortString& name);
// The orderly end: the program entry closes the configuration file, clears
// the screen, gives the cursor back and ends with the kept report's number
// (0 when there is none).
[[noreturn]] void ShutDown();
// Forgets a kept report; at the start of a run.
void ResetRunEnd();
