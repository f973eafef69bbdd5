// The program driver: run state, command line, start-up order, batch run,
// fatal file report and shut-down.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

extern ShortString ConfigFileName;
extern bool NewConfig;
extern bool MakeMaster;
extern bool MakeRecent;
extern uint8_t SavedCursor[2];  // start and end scan line

void SetRunDefaults();
void ParseCommandLine(const std::vector<std::string>& params);
bool ReportFileError(int code, const ShortString& name);
[[noreturn]] void ShutDown();

// The whole program: start-up, batch run or menu, end. Returns the exit status.
int RunProgram(const std::vector<std::string>& params);
