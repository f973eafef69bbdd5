// What a DOS name stands for on the host: the host name it resolves to, and
// the identity of its file, to tell whether two names are one file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct stat;

namespace dos {

// Resolves a DOS name to a host path. For an existing file (or directory) the
// result names it in its existing spelling; for a name whose last component
// does not exist, the result keeps the spelling given for that component.
// err gets 0, or 3 when a directory on the way (or the drive) is missing.
std::string ResolveName(std::string_view dosName, int& err);

// What a DOS name stands for on the host, to tell whether two names are one
// file: an existing file by its device and inode, a file that does not exist
// yet by its directory's device and inode and its name (letter case aside, as
// DOS would). named is false for a name that can name no file (a directory on
// the way is missing).
struct FileIdentity {
  bool named = false;
  bool exists = false;
  std::uint64_t dev = 0, ino = 0;
  std::string name;        // of a file that does not exist yet
  std::uint64_t size = 0;  // of a file that exists
};
// err gets 0, or the error number when the file system could not tell.
FileIdentity IdentityOf(std::string_view dosName, int& err);
// The same; found gets what the look found at an existing file.
FileIdentity IdentityOf(std::string_view dosName, int& err, struct stat& found);
bool SameFile(const FileIdentity& a, const FileIdentity& b);

}  // namespace dos
