// The program driver: command line, start-up order, batch run and the end of
// every run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/types.h"
#include "run/run.h"

void SetRunDefaults();
// The one-letter options (C, M, N after a switch character that is not
// examined; other letters do nothing) and the long options of
// driver/options.h. A parameter that begins with "--" and is none of ours,
// a value given to a long option that takes none, or a web output without
// its list ends the program (ProgramEnd, status 1, the reason on stderr)
// before anything is read or written. A word of run-together letters
// ("-MN") sets only its first and says so on stderr.
void ParseCommandLine(const std::vector<std::string>& params);

// The whole program: start-up, batch run or menu, end. Returns the exit status.
int RunProgram(const std::vector<std::string>& params);

// Whether the Recent run of the last batch run put the list prepared by its
// Master run in place.
bool RecentWasPrepared();
