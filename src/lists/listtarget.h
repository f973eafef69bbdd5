// A list must never take the place of a file that the run reads.
#pragma once

#include "platform/types.h"

// 0 when the list named listName may be written; 5 when the name names a
// file that the program reads: status.dat, the area file, the .dir file of
// any area, either header or the configuration file; or the error number of
// a file that could not be examined.
int ListTargetConflict(const ShortString& listName);
