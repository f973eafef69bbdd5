/*
 * Checks and converts the value of --wait and records it, or the presence of --keep-root, in
 * Sharing; a bad wait throws ProgramEnd and leaves Sharing as it was.
 */
#include "driver/shareoptions.h"

#include <string>

#include "platform/dos/errors.h"

ShareOptions Sharing;

namespace {

// Nine digits fit a 32-bit int (999999999 is below 2147483647), so the sum in TakeWait cannot
// overflow.
constexpr std::size_t kMostDigits = 9;

[[noreturn]] void RefuseWait(std::string_view value) {
  std::string given = value.empty() ? "--wait" : "--wait=" + std::string(value);
  throw ProgramEnd{kCommandLineRefused,
                   "pelorin: " + given +
                       ": --wait needs a whole number of seconds, 0 to 999999999 "
                       "(--wait=SECONDS; 0: do not wait)"};
}

}  // namespace

void TakeWait(const LongOption&, std::string_view value) {
  if (value.empty() || value.size() > kMostDigits ||
      value.find_first_not_of("0123456789") != std::string_view::npos)
    RefuseWait(value);
  int seconds = 0;
  for (char c : value) seconds = seconds * 10 + (c - '0');
  Sharing.waitSeconds = seconds;
}

void TakeKeepRoot(const LongOption&, std::string_view) { Sharing.keepRoot = true; }
