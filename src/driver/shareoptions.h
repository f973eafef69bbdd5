// --wait=SECONDS and --keep-root: how long a run waits for the lock of a BBS
// that another run holds, and a run as root that stays root in a BBS home
// of another user's (platform/runlock.h, platform/identity.h). Rows of the
// long options' table (driver/options.cpp).
#pragma once

#include <string_view>

#include "driver/options.h"

struct ShareOptions {
  int waitSeconds = -1;  // -1: not given
  bool keepRoot = false;
};
// What the command line asked; the run defaults reset it.
extern ShareOptions Sharing;

// --wait=SECONDS, the last one counting: a value that is not a whole number
// of seconds from 0 to 999999999 ends the program with status 1 and the
// reason on stderr, before anything is read or written.
void TakeWait(const LongOption& option, std::string_view value);
// --keep-root, which takes no value.
void TakeKeepRoot(const LongOption& option, std::string_view value);
