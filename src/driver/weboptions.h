// The options of the outputs made with the lists (one for each row of
// lists/webformat.h: --html=FILE, --json=FILE, ..., --ansi=FILE,
// --stats-html=FILE): each names the file of an output made with its list in
// a batch run; and --web-url=URL. Their rows of the table of long options
// (driver/options.cpp) come from that table.
#pragma once

#include <string>
#include <string_view>

#include "lists/webformat.h"
#include "platform/dos/types.h"

// The outputs this run is asked for, and the address they are published at
// (--web-url, or empty); reset for every run.
extern WebTargets WebOutputs;
extern std::string WebUrl;

// Whether the command line asks for the list (-M, -N).
bool ListAsked(const ListRow& list);

// A file name given to option: a value that names no file, or one longer
// than 255 characters, is refused, ending the program with status 1 and the
// reason on stderr before anything is written; else target names it.
void TakeFileName(ShortString& target, std::string_view option, std::string_view value);
// The option of a format given value: its target names that file (as
// TakeFileName takes it), the last one of each counting.
void TakeWebFile(const WebFormat& format, std::string_view value);

// --web-url=URL: the public address of the directory the outputs are
// published in, which makes the feed's links absolute. A value that is not an
// absolute http or https address is refused in the same way.
void TakeWebUrl(std::string_view option, std::string_view value);

// After the command line: refuses the outputs in the same way when the list
// they are made with is not asked for.
void RefuseWebOptionsWithoutLists();

// Refuses web outputs asked for in a run that is not a batch run after all (its configuration file
// is missing, so the setup screens would start).
void CheckWebOptions();
