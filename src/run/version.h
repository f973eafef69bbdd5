// The program's version, defined once, by the build (PELORIN_VERSION in
// CMakeLists.txt, which the package takes too): "1.00b", and its number
// without the letter of its stage, "1.00".
#pragma once

#include <string_view>

inline constexpr std::string_view kProgramVersion = PELORIN_VERSION;
inline constexpr std::string_view kVersionNumber =
    kProgramVersion.substr(0, kProgramVersion.find_first_not_of("0123456789."));
