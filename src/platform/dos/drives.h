// The syntax of DOS names: their separators, their letter case, their drive
// letters and the host directories those map to.
#pragma once

#include <string>
#include <string_view>

namespace dos {

// '\' and '/' both separate the directories of a DOS name (':' does not:
// it ends a drive letter only at the name's start).
inline bool IsDosSeparator(char c) { return c == '\\' || c == '/'; }

// A name that ends with a separator ("NAME\") names a directory, no file.
inline bool EndsWithDosSeparator(std::string_view dosName) {
  return !dosName.empty() && IsDosSeparator(dosName.back());
}

// Whether two names are equal but for the case of ASCII letters, as DOS
// takes them.
bool SameIgnoringCase(std::string_view a, std::string_view b);

// The host directory that PELORIN_DRIVE_X maps the drive letter X (either
// case) to; empty for no letter, or when the variable is unset or empty.
std::string DriveDirectory(char letter);

// The current drive, as DOS had it for a name that starts with a separator
// ("\\BBS\\LISTS\\ALL.LST" is on the root of the drive the BBS runs from): the
// mapped drive whose directory holds the current directory (is it or one
// above it, compared by identity, so that links and spellings do not
// matter), the one nearest to it when several do. 0 when no mapped drive
// holds it: such a name is then a host path from the host's root.
char CurrentDrive();

// The drive letter (a capital) of a name that starts with "X:" when no
// PELORIN_DRIVE_X maps it (unset or empty); 0 for any other name, also for
// a name whose drive is mapped.
char UnmappedDrive(std::string_view dosName);

// What the sysop reads about such a drive: "drive D: is not mapped (set
// PELORIN_DRIVE_D)".
std::string UnmappedDriveHint(char drive);

}  // namespace dos
