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

}  // namespace platform
