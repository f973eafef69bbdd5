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

std::string PathFromFileTo(const std::string& from, const std::string& to) {
  auto absolute = [](const std::string& path) {
    std::string whole = AbsolutePath(path);
    return std::filesystem::path(whole.empty() ? path : whole).lexically_normal();
  };
  std::filesystem::path target = absolute(to);
  std::string relative = target.lexically_relative(absolute(from).parent_path()).generic_string();
  return relative.empty() ? target.filename().string() : relative;
}

}  // namespace platform
