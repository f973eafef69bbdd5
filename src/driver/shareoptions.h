// --wait=SECONDS and --keep-root: how long a run waits for the lock of a BBS
// that another run holds, and a run as root that stays root in a BBS home
// of another user's (platform/runlock.h, platform/identity.h).
#pragma once

#include <string>
#include <vector>

struct ShareOptions {
  int waitSeconds = -1;  // -1: not given
  bool keepRoot = false;
};

// Reads both from the parameters (the last --wait counting); a --wait that
// is not a whole number of seconds from 0 to 999999999 ends the program with
// status 1 and the reason on stderr, before anything is read or written.
ShareOptions ParseShareOptions(const std::vector<std::string>& params);
