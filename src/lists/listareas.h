// The selected areas listed: the records of an area a buffer's read of its
// .dir file at a time, each file given to the run's sinks in turn.
#pragma once

#include "lists/listrun.h"

// Lists every selected area of the area file into the run's sinks; the
// totals of each sink are added up. An area file that does not open is the
// fatal file report; a file that fails later, the run-time error stop.
void ListAreas(ListRun& run);
