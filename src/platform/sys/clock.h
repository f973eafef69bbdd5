// The date and the clocks: today's date for the DOS date service, the system
// clock, and the one conversion of a timespec to nanoseconds.
#pragma once

#include <cstdint>
#include <ctime>

#include "platform/sys/host.h"

namespace dos {

// Today's local date with its day of the week and the time (from the host, which may fix
// it).
platform::Date Today();
// The local date and time of the system clock.
platform::Date SystemDate();

// A time in nanoseconds since 1970.
inline int64_t NsOf(const timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}
// The system clock, in nanoseconds since 1970.
int64_t ClockNs();
// The clock that the file system stamps changes with (coarser, cheaper).
int64_t CoarseClockNs();
// A clock that only goes forward, for waits and intervals, in nanoseconds
// from some point in the past.
int64_t MonotonicNs();

// Sleeps 20 ms, or less when a signal comes: the step of a loop that waits
// for something outside the program and looks at the signals in between.
void PollPause();

}  // namespace dos
