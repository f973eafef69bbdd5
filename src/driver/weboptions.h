// --html=FILE and --json=FILE: the web page and the JSON document of the
// Master list, made in the Master run of a batch run (lists/weblist.h).
#pragma once

#include <string>
#include <vector>

// Sets WebOutputs from the parameters, for every run: a parameter that starts
// with "--html=" or "--json=" (letters in any case) names the file in the
// rest of it, the last one of each counting. Refuses them, ending the program
// with status 1 and the reason on stderr before anything is written, when one
// names no file or when there is no -M.
void ParseWebOptions(const std::vector<std::string>& params);

// Refuses web outputs asked for in a run that is not a batch run of the
// Master list after all (its configuration file is missing, so the setup
// screens would start).
void CheckWebOptions();
