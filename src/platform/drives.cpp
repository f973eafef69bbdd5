#include "platform/drives.h"

#include <cstdlib>

namespace dos {

char UnmappedDrive(std::string_view dosName) {
  if (dosName.size() < 2 || dosName[1] != ':') return 0;
  char drive = dosName[0];
  if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - ('a' - 'A'));
  if (drive < 'A' || drive > 'Z') return 0;
  const char* mapped = std::getenv((std::string("PELORIN_DRIVE_") + drive).c_str());
  return mapped && *mapped ? 0 : drive;
}

std::string UnmappedDriveHint(char drive) {
  std::string letter(1, drive);
  return "drive " + letter + ": is not mapped (set PELORIN_DRIVE_" + letter + ")";
}

}  // namespace dos
