// The two lists a run can make; the numbers are those the lists are known by
// (the Master list 1, the Recent list 2).
#pragma once

#include <cstdint>

enum ListKind : uint8_t { kMasterList = 1, kRecentList = 2 };
