// One list run: writes the list that the request names for the selected
// areas, then packs it with the archiver. The progress panel stays on the
// screen when it returns; an interactive caller repaints.
#pragma once

#include "lists/listrequest.h"

// A batch run's Master run forms the Recent list alongside when the request
// says so, and its Recent run then puts it in place if nothing it was made
// from changed.
ListResult MakeList(const ListRequest& request, ListProgress& progress);
