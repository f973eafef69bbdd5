// The function keys that the terminal library reads from the terminal's
// description (its KEY_ codes), as the key words of the PC's BIOS.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace platform {

// One key of the library and the PC key word it stands for.
struct CursesKeyRow {
  int key;
  uint16_t word;
};

// Every key the PC has an answer for, one row each.
std::span<const CursesKeyRow> CursesKeyTable();

// The key word of a library key; none for a key the PC lacks.
std::optional<uint16_t> CursesKeyWord(int key);

}  // namespace platform
