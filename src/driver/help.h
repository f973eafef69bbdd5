// The parameters that ask only for the usage text or the version, and the
// long options that are refused. The program entry answers them before
// anything else, so they need no terminal, no BBS files and no configuration.
#pragma once

#include <string>
#include <vector>

enum class InfoRequest { kNone, kHelp, kVersion };

// A parameter that is "--help" (letters in any case), or exactly "-?", "/?",
// "-h" or "-H", asks for the usage text, one that is "--version" for the
// version. Either wins over every other parameter, the usage text over the
// version. "--help=..." and "--version=..." ask for neither: the command line
// refuses them.
InfoRequest InfoAsked(const std::vector<std::string>& params);

// The usage text's first lines, how the program is called, from the table of
// long options (driver/options.h); the command line's refusal shows them.
std::string UsageLines();

// Why a parameter that begins with "--" is refused: it is none of the long
// options (the usage lines follow then), or it gives a value to one that
// takes none. Empty when it is one of them.
std::string LongOptionRefusal(const std::string& param);

// The text that answers a request; empty for kNone.
std::string InfoText(InfoRequest request);

// Writes the answer to standard output and returns the exit status: 0, or 101
// (the disk write error) when it could not be written, for instance to a closed
// standard output, a pipe closed early or a full disk, with the reason on
// stderr; 128 + the signal when an ending signal cut the write short.
int ShowInfo(InfoRequest request);
