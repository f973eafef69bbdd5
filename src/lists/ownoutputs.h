// The files a run writes, each with what it is, so that an output refused
// for being another of them can say which.
#pragma once

#include <string>
#include <vector>

#include "config/config.h"
#include "lists/webformat.h"
#include "platform/dos/types.h"

struct OwnOutputs {
  std::vector<ShortString> names;
  // Of each: "the Master list", "the Recent list's archive", "the --html=
  // output of this run".
  std::vector<std::string> roles;
};

// The lists' files and their archives as the configuration names them,
// then the files of targets.
OwnOutputs OwnOutputsOf(const ConfigRecord& config, const WebTargets& targets);

// Stops the run with error 5 when name is one of outputs' files, the line
// "<name> is also <its role>" before the report (RefuseConflict).
void RefuseOwnOutput(const ShortString& name, const OwnOutputs& outputs);
