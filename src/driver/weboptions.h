// --html=FILE and --json=FILE: the web page and the JSON document of the
// Master list, made in the Master run of a batch run; --recent-html=FILE,
// --recent-json=FILE and --recent-atom=FILE: the page, the document and the
// Atom feed of the Recent list, made with it (lists/weblist.h); --ansi,
// --recent-ansi, --stats-html and --stats-json likewise. Their rows
// are in the table of long options (driver/options.cpp).
#pragma once

#include <string_view>

#include "platform/dos/types.h"

// One of the options given value: target names that file, the last one of
// each counting. A value that names no file is refused, ending the program
// with status 1 and the reason on stderr before anything is written.
void TakeWebFile(ShortString& target, std::string_view option, std::string_view value);

// After the command line: refuses the web outputs in the same way when there
// is no -M (for the Master list's) or no -N (for the Recent list's).
void RefuseWebOptionsWithoutLists();

// Refuses web outputs asked for in a run that is not a batch run after all (its configuration file
// is missing, so the setup screens would start).
void CheckWebOptions();
