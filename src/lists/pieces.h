// The selected areas listed: the records of an area a buffer's read of its
// .dir file at a time, each file's line formed straight into the lists' text.
#pragma once

#include "lists/listrun.h"

// Lists every selected area of the area file into the run's list and the
// prepared list formed alongside, with their web outputs; the area totals
// are added to the lists' totals. An area file that does not open is the
// fatal file report; a file that fails later, the run-time error stop.
void ListAreas(ListRun& run);
