// One list run: writes the Master list (1) or the Recent list (2) for the
// selected areas, then packs it with the archiver. The progress panel stays
// on the screen when it returns; an interactive caller repaints.
#pragma once

#include <cstdint>

#include "lists/listkind.h"

// batch: a batch run, whose Master run forms the Recent list alongside when
// the Recent list is asked for too, and whose Recent run then puts it in
// place if nothing it was made from changed.
void MakeList(ListKind listKind, bool batch = false);

// Drops a prepared Recent list; at the end of the program.
void ForgetPreparedList();
// Whether the last Recent run put a prepared list in place.
bool RecentWasPrepared();
// The files of the grand total of the last list made (0 before the first).
uint64_t ListedFileCount();
