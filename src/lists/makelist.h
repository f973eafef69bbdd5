// One list run: writes the Master list (1) or the Recent list (2) for the
// selected areas, then packs it with the archiver.
#pragma once

#include <cstdint>

void MakeList(uint8_t listKind);

// A batch run that makes both lists forms the Recent list during the Master
// run and puts it in place in the Recent run if nothing it was made from has
// changed by then. Dropped at the end of the program.
void ForgetPreparedList();
// How long before the Master run its inputs must have been last changed for
// that (3 seconds; tests set 0).
void SetPreparedListSettle(int64_t ns);
// Whether the last Recent run put a prepared list in place.
bool RecentWasPrepared();
