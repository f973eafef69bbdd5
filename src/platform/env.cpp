// The environment's variables, read from the process's environment.
#include "platform/env.h"

#include <cstdlib>

namespace dos {

std::string GetEnv(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  return value ? value : "";
}

}  // namespace dos
