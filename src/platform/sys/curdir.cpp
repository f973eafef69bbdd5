#include "platform/sys/curdir.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/sys/syscalls.h"

namespace platform {

std::string CurrentDirectory() {
  std::string here(256, '\0');
  for (;;) {
    if (sys::GetCwd(here.data(), here.size())) {
      here.resize(std::strlen(here.c_str()));
      return here;
    }
    if (errno != ERANGE) return {};
    here.resize(here.size() * 2);
  }
}

std::string AbsolutePath(const std::string& path) {
  if (path.empty()) return {};
  std::filesystem::path name(path);
  if (!name.is_absolute()) {
    std::string here = CurrentDirectory();
    if (here.empty()) return {};
    name = std::filesystem::path(here) / name;
  }
  return name.lexically_normal().string();
}

}  // namespace platform
