// The drive letters of DOS names and the host directories they map to.
#pragma once

#include <string>
#include <string_view>

namespace dos {

// The drive letter (a capital) of a name that starts with "X:" when no
// PELORIN_DRIVE_X maps it (unset or empty); 0 for any other name, also for
// a name whose drive is mapped.
char UnmappedDrive(std::string_view dosName);

// What the sysop reads about such a drive: "drive D: is not mapped (set
// PELORIN_DRIVE_D)".
std::string UnmappedDriveHint(char drive);

}  // namespace dos
