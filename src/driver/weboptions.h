// The options of the web outputs (one for each row of lists/webformat.h:
// --html=FILE, --json=FILE, ...): each names the file of an output made with
// its list in a batch run. Their rows of the table of long options
// (driver/options.cpp) come from that table.
#pragma once

#include <string_view>

#include "lists/webformat.h"

// The web outputs this run is asked for; reset for every run.
extern WebTargets WebOutputs;

// Whether the command line asks for the list (-M, -N).
bool ListAsked(const ListSpec& list);

// The option of a format given value: its target names that file, the last
// one of each counting. A value that names no file is refused, ending the
// program with status 1 and the reason on stderr before anything is
// written.
void TakeWebFile(const WebFormat& format, std::string_view value);

// After the command line: refuses the web outputs in the same way when the
// list they are made with is not asked for (-M, -N).
void RefuseWebOptionsWithoutLists();

// Refuses web outputs asked for in a run that is not a batch run after all (its configuration file
// is missing, so the setup screens would start).
void CheckWebOptions();
