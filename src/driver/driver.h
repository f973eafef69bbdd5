// The program driver: command line, start-up order, batch run and the end of
// every run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"
#include "run/run.h"

void SetRunDefaults();
void ParseCommandLine(const std::vector<std::string>& params);

// The whole program: start-up, batch run or menu, end. Returns the exit status.
int RunProgram(const std::vector<std::string>& params);
