// The process's current directory, and names made absolute against it.
#pragma once

#include <string>

namespace platform {

// The current directory; empty when the system cannot give it (it was
// removed, or is too deep).
std::string CurrentDirectory();
// path made absolute against the current directory and with its "." and ".."
// steps and doubled separators taken out, by the letters of the name alone;
// empty when path is empty or the current directory cannot be had.
std::string AbsolutePath(const std::string& path);
// The path to "to" from the directory that holds the file "from", both made
// absolute as AbsolutePath does (or taken as they are when that fails), by
// the letters of the names alone ("../new/new.html"); to's last name when
// they are the same.
std::string PathFromFileTo(const std::string& from, const std::string& to);

}  // namespace platform
