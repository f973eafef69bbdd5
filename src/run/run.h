// The run state shared by every layer of the program, and the two ways a
// lower layer ends the run: the fatal file report with ShutDown, and (in
// platform/errors.h) the run-time error stop. Both only throw; the program
// entry does the ending.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/types.h"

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
// The line told for the last archiver that failed ("Archiver ended with
// status ..."); empty when the last archiver of the run went well or none ran.
extern std::string LastArchiverFailure;
// Notes how the last archiver went: its failure's line, or empty.
void NoteArchiverRun(const std::string& failure);

// The exit status of a run whose lists were made but that told the sysop of
// something to look at (a download directory that cannot be read, a header
// that is there but cannot be used). An error number or the archiver's 102
// wins over it; it only replaces a 0.
constexpr int kNoticeStatus = 104;
// Whether a notice was told in this run (ResetRunEnd forgets them).
bool NoticeGiven();
// Tells the user line (on stderr, once the terminal is given back), at most
// once per run for the same line, and marks the run for kNoticeStatus.
void TellNotice(const std::string& line);
// The notices told since StartListNotices (each once, in the order told),
// also those that stderr has from earlier in the run: what one list made
// from the setup screens told.
void StartListNotices();
const std::vector<std::string>& ListNotices();

// Writes "Error, file: " and the name (and "File not found" for 2) through
// the console and keeps the report for stderr. True when code is not 0.
bool ReportFileError(int code, const ShortString& name);
// The orderly end: the program entry closes the configuration file, clears
// the screen, gives the cursor back and ends with the kept report's number
// (0 when there is none).
[[noreturn]] void ShutDown();
// Forgets a kept report; at the start of a run.
void ResetRunEnd();
// Forgets only the kept fatal file report: the sysop has seen it on the
// screen, and the run goes on.
void ForgetFileError();
