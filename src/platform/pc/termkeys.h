// The function keys that the terminal library reads from the terminal's
// description (its KEY_ codes), as the key words of the PC's BIOS.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace platform {

// One key of the library and the PC key word it stands for.
struct CursesKeyRow {
  int key;
  uint16_t word;
  // The name of the key's modified forms (kLFT for kLFT3 .. kLFT8), if any.
  const char* modified = nullptr;
};

// Every key the PC has an answer for, one row each.
std::span<const CursesKeyRow> CursesKeyTable();

// The key word of a library key; none for a key the PC lacks.
std::optional<uint16_t> CursesKeyWord(int key);

// The key word of a key the description names (kLFT5: a modified cursor or
// editing key, as the unmodified key); none for other names.
std::optional<uint16_t> NamedKeyWord(std::string_view name);

}  // namespace platform
