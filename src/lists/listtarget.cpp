/*
 * Leaves the check to ReadFileConflict and returns its result unchanged.
 */
#include "lists/listtarget.h"

#include "config/config.h"

int ListTargetConflict(const ShortString& listName) { return ReadFileConflict(listName, true); }
