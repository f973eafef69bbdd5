// The environment's variables, read from the process's environment.
#include "platform/sys/env.h"

#include "platform/sys/syscalls.h"

namespace dos {

std::string GetEnv(std::string_view name) {
  const char* value = sys::GetEnvRaw(std::string(name).c_str());
  return value ? value : "";
}

}  // namespace dos
