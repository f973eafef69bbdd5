/*
 * Picks the smallest unit in which the rounded size stays below 1000, going up one unit per pass.
 */
#include "lists/websize.h"

#include "lists/webtext.h"

char* PutReadableSize(char* at, uint64_t bytes) {
  if (bytes < 1024) return Put(PutNumber(at, bytes), " B");
  static constexpr const char* kUnits[] = {" KB", " MB", " GB", " TB", " PB", " EB"};
  constexpr int kLast = sizeof kUnits / sizeof kUnits[0] - 1;
  uint64_t unit = 1024;
  for (int u = 0;; ++u, unit *= 1024) {
    uint64_t whole = bytes / unit, rest = bytes % unit;
    // The remainder times ten stays far below 2^64: a unit is at most 2^60.
    uint64_t tenths = whole * 10 + (rest * 10 + unit / 2) / unit;
    // Tested after rounding, so 10189 bytes (9.95 KB) give 100 tenths and go on to print "10 KB",
    // not "10.0 KB".
    if (tenths < 100) {
      at = PutNumber(at, tenths / 10);
      *at++ = '.';
      *at++ = static_cast<char>('0' + tenths % 10);
      return Put(at, kUnits[u]);
    }
    uint64_t rounded = whole + (rest >= unit - rest ? 1 : 0);
    if (rounded < 1000 || u == kLast) return Put(PutNumber(at, rounded), kUnits[u]);
  }
}
