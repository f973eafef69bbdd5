// The Recent list of a batch run that makes both lists, formed during the
// Master run from the same records. The Recent run puts it in place instead
// of reading the BBS once more when nothing it was made from has changed:
// the stamps of its files, the settings and the area selection, the date.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "config/config.h"
#include "lists/listoutput.h"
#include "platform/dossys.h"

struct PreparedList {
  ListOutput out;
  uint16_t today = 0;
  int64_t startNs = 0;
  std::vector<std::pair<ShortString, dos::FileStamp>> inputs;
  std::vector<ShortString> areaNames;  // for the progress window
  ConfigRecord config{};               // the settings it was made with
  uint8_t selected[kMaxAreas] = {};    // and the selection
};

// Begins the list: its file, header and title block. nullptr when its file
// cannot be created (the Recent run then reports that itself).
std::unique_ptr<PreparedList> StartPreparedRecent(uint16_t today, int64_t startNs,
                                                  const ShortString& stamp);
// Notes the stamp of a file or directory the list is made from.
void Remember(PreparedList* prepared, const ShortString& name);
// Whether everything the list was made from is as it was, and had been
// settled for a while before the Master run read it.
bool PreparedStillTrue(const PreparedList& prepared, uint16_t today);

// How long before the Master run its inputs must have been last changed (3 s;
// tests set 0): a change within one tick of the file system's clock would
// otherwise go unseen.
void SetPreparedListSettle(int64_t ns);
