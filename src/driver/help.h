// The parameters that ask only for the usage text or the version. The program
// entry answers them before anything else, so they need no terminal, no BBS
// files and no configuration.
#pragma once

#include <string>
#include <vector>

enum class InfoRequest { kNone, kHelp, kVersion };

// A parameter that is exactly "--help", "-?" or "/?" asks for the usage text,
// one that is exactly "--version" for the version. Either wins over every other
// parameter, the usage text over the version.
InfoRequest InfoAsked(const std::vector<std::string>& params);

// The text that answers a request; empty for kNone.
std::string InfoText(InfoRequest request);

// Writes the answer to standard output and returns the exit status: 0, or 101
// (the disk write error) when it could not be written, for instance to a closed
// standard output, a pipe closed early or a full disk, with the reason on
// stderr; 128 + the signal when an ending signal cut the write short.
int ShowInfo(InfoRequest request);
