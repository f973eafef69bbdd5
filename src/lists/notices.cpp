/*
 * Turns a failed directory lookup or header read into one notice line, with code page 437 names
 * converted for messages, and lets the run go on.
 */
#include "lists/notices.h"

#include <string>

#include "platform/dos/cp437.h"
#include "platform/dos/dircache.h"
#include "platform/dos/errors.h"
#include "platform/dos/filestamp.h"
#include "run/run.h"

std::string AreaLabel(long index, const AreaRecord& area) {
  // The capital A must stay first: RefuseDownloadFiles overwrites that letter to use the label
  // inside a sentence.
  return "Area " + std::to_string(index) + " (" + std::string(area.AreaName.view()) + ")";
}

void TellDirectoryProblem(long index, const AreaRecord& area, const ShortString& directory) {
  dos::DirectoryTrouble trouble = dos::DirectoryProblem(directory);
  if (!trouble.error) return;
  // An empty directory is shown as "." so that the line still names a place.
  TellNotice(platform::Cp437ForMessage(AreaLabel(index, area)) + ": download directory " +
             platform::Cp437ForMessage(directory.empty() ? "." : directory) +
             " cannot be read: " + trouble.reason);
}

namespace {

std::string HeaderReason(const ShortString& headerName, int error) {
  // Asked before the error number, so a directory is called one even when the error is access
  // denied.
  if (dos::IsDirectory(headerName)) return "it is a directory";
  if (error == dos::kAccessDenied) return "access denied";
  return dos::ErrorReason(error);
}

}  // namespace

void TellHeaderProblem(const ShortString& headerName, int error) {
  TellNotice("Header file " + platform::Cp437ForMessage(headerName) +
             " cannot be read: " + HeaderReason(headerName, error) + "; the list has no header");
}
