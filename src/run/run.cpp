#include "run/run.h"

#include <algorithm>
#include <set>

#include "platform/dos/cp437.h"
#include "platform/dos/errors.h"
#include "platform/pc/console.h"
#include "platform/sys/host.h"

ShortString ConfigFileName = "PELORIN.CFG";
bool NewConfig = false;
bool MakeMaster = false;
bool MakeRecent = false;
uint8_t SavedCursor[2] = {6, 7};
bool ArchiverFailed = false;
std::string LastArchiverFailure;

void NoteArchiverRun(const std::string& failure) {
  if (!failure.empty()) ArchiverFailed = true;
  LastArchiverFailure = failure;
}

namespace {

// The notices told in this run, so that each is told once.
std::set<std::string> NoticesTold;
std::vector<std::string> NoticesOfList;  // since StartListNotices

// The fatal file report waiting for the shut-down.
int FatalCode = 0;
std::string FatalReport;
std::string FatalScreenReport;  // the same in code page 437

}  // namespace

bool ReportFileError(int code, const ShortString& name) {
  if (code == 0) return false;
  platform::ConsoleWriteLn("Error, file: " + name);
  if (code == dos::kFileNotFound) platform::ConsoleWriteLn("File not found");
  std::string hint = dos::UnmappedDriveLine(code, name);
  if (!hint.empty()) platform::ConsoleWriteLn(hint);
  // The shut-down that follows clears these lines; the same report goes to
  // stderr once the terminal is given back, and the exit status becomes the
  // error number, so that a maintenance script can tell the run failed.
  FatalCode = code;
  std::string tail;
  if (code == dos::kFileNotFound) tail += "\nFile not found";
  if (!hint.empty()) tail += "\n" + hint;
  FatalReport = "Error, file: " + platform::Cp437ForMessage(name) + tail;
  FatalScreenReport = "Error, file: " + name + tail;
  return true;
}

void ShutDown() { throw ProgramEnd{FatalCode, FatalReport, true, FatalScreenReport}; }

void ForgetFileError() {
  FatalCode = 0;
  FatalReport.clear();
  FatalScreenReport.clear();
}

void ResetRunEnd() {
  ForgetFileError();
  ArchiverFailed = false;
  LastArchiverFailure.clear();
  NoticesTold.clear();
}

bool NoticeGiven() { return !NoticesTold.empty(); }

void TellNotice(const std::string& line) {
  if (NoticesTold.insert(line).second) platform::TheHost().TellUser(line);
  if (std::find(NoticesOfList.begin(), NoticesOfList.end(), line) == NoticesOfList.end())
    NoticesOfList.push_back(line);
}

void StartListNotices() { NoticesOfList.clear(); }

const std::vector<std::string>& ListNotices() { return NoticesOfList; }
