/*
 * Finds the host directory of a DOS drive letter in an environment variable, PELORIN_DRIVE_ plus
 * the capital letter, and compares names without regard to ASCII case. The environment is read
 * again at each call. UnmappedDrive asks DriveDirectory, so both agree on what counts as mapped.
 */
#include "platform/drives.h"

#include <cstdlib>

namespace dos {

namespace {

// The capital of a drive letter; 0 for what is no letter.
char Capital(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - ('a' - 'A'));
  return letter >= 'A' && letter <= 'Z' ? letter : 0;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

}  // namespace

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

const char* DriveDirectory(char letter) {
  char drive = Capital(letter);
  if (!drive) return nullptr;
  const char* mapped = std::getenv((std::string("PELORIN_DRIVE_") + drive).c_str());
  return mapped && *mapped ? mapped : nullptr;
}

char UnmappedDrive(std::string_view dosName) {
  if (dosName.size() < 2 || dosName[1] != ':') return 0;
  char drive = Capital(dosName[0]);
  // With PELORIN_DRIVE_D unset, "d:\X" gives 'D'; "1:\X" gives 0, as '1' is no letter.
  return drive && !DriveDirectory(drive) ? drive : 0;
}

std::string UnmappedDriveHint(char drive) {
  std::string letter(1, drive);
  return "drive " + letter + ": is not mapped (set PELORIN_DRIVE_" + letter + ")";
}

}  // namespace dos
