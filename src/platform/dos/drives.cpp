/*
 * Maps drive letters to host directories through environment variables, and works backwards from
 * the current directory to the drive that holds it. Both CurrentDrive and UnmappedDrive ask
 * DriveDirectory, so an unset variable and an empty one count alike as no mapping.
 */
#include "platform/dos/drives.h"

#include <sys/stat.h>

#include <vector>

#include "platform/sys/env.h"
#include "platform/sys/syscalls.h"

namespace dos {

namespace {

// The capital of a drive letter; 0 for what is no letter.
char Capital(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - ('a' - 'A'));
  return letter >= 'A' && letter <= 'Z' ? letter : 0;
}

constexpr int kMostLevels = 2048;  // directories above the current one, as a path can hold

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

}  // namespace

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

std::string DriveDirectory(char letter) {
  char drive = Capital(letter);
  if (!drive) return {};
  return GetEnv(std::string("PELORIN_DRIVE_") + drive);
}

char CurrentDrive() {
  struct Mapped {
    char letter;
    struct stat st;
  };
  // Each mapped directory is examined once, before the climb; a mapping that cannot be examined or
  // is no directory drops out here.
  std::vector<Mapped> mapped;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    Mapped m{letter, {}};
    std::string dir = DriveDirectory(letter);
    if (!dir.empty() && sys::Stat(dir.c_str(), &m.st) == 0 && S_ISDIR(m.st.st_mode))
      mapped.push_back(m);
  }
  if (mapped.empty()) return 0;
  std::string up = ".";
  struct stat here;
  if (sys::Stat(up.c_str(), &here) != 0) return 0;
  for (int level = 0; level < kMostLevels; ++level) {
    // Climbing from "." upwards makes the nearest drive win. With C on /bbs and the current
    // directory /bbs/lists, "." matches nothing and "./.." gives C. Two letters on the same
    // directory give the earlier one, as mapped runs from A to Z.
    for (const Mapped& m : mapped)
      if (SameFile(m.st, here)) return m.letter;
    up += "/..";
    struct stat parent;
    // The parent of the root is the root itself, so an unchanged identity ends the climb.
    if (sys::Stat(up.c_str(), &parent) != 0 || SameFile(parent, here)) return 0;  // the root
    here = parent;
  }
  return 0;
}

// With no mapping for D, "d:LIST" gives 'D'; "1:LIST" gives 0, since 1 is no letter.
char UnmappedDrive(std::string_view dosName) {
  if (dosName.size() < 2 || dosName[1] != ':') return 0;
  char drive = Capital(dosName[0]);
  return drive && DriveDirectory(drive).empty() ? drive : 0;
}

std::string UnmappedDriveHint(char drive) {
  std::string letter(1, drive);
  return "drive " + letter + ": is not mapped (set PELORIN_DRIVE_" + letter + ")";
}

}  // namespace dos
