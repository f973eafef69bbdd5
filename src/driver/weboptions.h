// --html=FILE and --json=FILE: the web page and the JSON document of the
// Master list, made in the Master run of a batch run; --recent-html=FILE,
// --recent-json=FILE and --recent-atom=FILE: the page, the document and the
// Atom feed of the Recent list, made with it (lists/weblist.h).
#pragma once

#include <string>
#include <vector>

// Sets WebOutputs from the parameters, for every run: a parameter that starts
// with one of the options and "=" (letters in any case) names the file in the
// rest of it, the last one of each counting. Refuses them, ending the program
// with status 1 and the reason on stderr before anything is written, when one
// names no file, or when there is no -M (for the Master list's) or no -N (for
// the Recent list's).
void ParseWebOptions(const std::vector<std::string>& params);

// Refuses web outputs asked for in a run that is not a batch run after all (its configuration file
// is missing, so the setup screens would start).
void CheckWebOptions();
