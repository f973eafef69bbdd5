// The places a list run writes to, all checked before it writes anything.
#pragma once

#include <vector>

#include "bbs/records.h"
#include "config/config.h"
#include "lists/listrequest.h"

// Before the first file of the run is written: every file it will write
// (the list, and in a Master batch run that prepares the Recent list that
// one too; their
// archives where KnownArchive names them; the web outputs of those lists in
// a batch run) must lie in a directory that is there and that this user may
// make files in (else the run-time error stop with that file's error, 3 or
// 5); the Recent list of such a run may not name a file read (read, as
// IdentifyReadFiles(true) gives them: 5); and no web output may be a file
// that a record of a selected area names in its download directory (areas:
// the area file's records, 5). The lists, archives and web outputs may
// still lie inside a download directory.
void CheckOutputPlaces(const ListRequest& request, const std::vector<AreaRecord>& areas,
                       const ReadFiles& read);
