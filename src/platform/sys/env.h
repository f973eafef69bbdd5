// The environment's variables.
#pragma once

#include <string>
#include <string_view>

namespace dos {

// An environment variable; empty when not set.
std::string GetEnv(std::string_view name);

}  // namespace dos
