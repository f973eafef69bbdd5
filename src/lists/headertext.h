// The header file of a list, read once and given line by line to the sinks
// of that list.
#pragma once

#include <span>

#include "lists/listsink.h"
#include "platform/dos/types.h"

// The header file's lines to each sink, then HeaderEnd; one that is not
// named or not there gives none, one that is there but cannot be used is
// told as a notice.
void CopyHeader(const ShortString& headerName, std::span<ListSink* const> sinks);
