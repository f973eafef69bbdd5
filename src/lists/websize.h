// File sizes as people read them on the web pages: 1024-based units.
#pragma once

#include <cstdint>

// bytes at at, as "512 B", "9.9 KB", "90 KB", "7.5 MB": below 1024 the bytes
// themselves; then KB, MB, GB and on with one decimal below 10 and none from
// 10, rounded half up, and a value that reaches 1000 of a unit shown in the
// next one ("1.0 MB" for 1048000). 24 bytes of room; returns the end.
char* PutReadableSize(char* at, uint64_t bytes);
