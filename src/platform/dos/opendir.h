// The opening of a download directory for reading by its DOS name.
#pragma once

#include <string>
#include <string_view>

namespace dos {

// Opens the directory that dosName names ("" = the current directory) for
// reading, from the descriptor of the directory it is in as the walk of its
// name (rule kAny) found it, so that no name is looked up twice; a symbolic
// link at the final component is followed. The descriptor, or -1 with
// failure set to the errno of the open. hostPath gets the host name of the
// directory, "." for the current one; it stays empty (and failure ENOENT)
// when the directory is not there or its drive is not mapped.
int OpenDosDirectory(std::string_view dosName, std::string& hostPath, int& failure);

}  // namespace dos
