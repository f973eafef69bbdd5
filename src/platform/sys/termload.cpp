// Finds and loads the terminal plugin. PELORIN_PLUGIN_FROM_BIN is the
// install's plugin directory relative to its program directory (so that a
// moved install still finds its own), PELORIN_PLUGIN_INSTALLED the same
// directory as configured, for a system where the program cannot read its
// own path.
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sys/syscalls.h"
#include "platform/sys/termplugin.h"

namespace platform {
namespace {

constexpr const char* kPluginName = "pelorin-terminal.so";
constexpr const char* kEntry = "PelorinTerminalHost";

// The directory of the running program, or "" when it cannot be read.
std::string ProgramDirectory() {
  char path[PATH_MAX];
  ssize_t n = sys::ReadLinkAt(AT_FDCWD, "/proc/self/exe", path, sizeof path);
  if (n <= 0 || n >= static_cast<ssize_t>(sizeof path)) return "";
  std::string program(path, static_cast<size_t>(n));
  return program.substr(0, program.rfind('/'));
}

// dir joined with a relative path whose leading ".." each take one
// directory off dir (dir is the program's real path: no link to go through).
std::string Joined(std::string dir, std::string relative) {
  while (relative == ".." || relative.starts_with("../")) {
    dir = dir.substr(0, dir.rfind('/'));
    relative.erase(0, relative.size() > 2 ? 3 : 2);
  }
  return relative.empty() ? dir : dir + "/" + relative;
}

std::vector<std::string> Candidates() {
  std::string dir = ProgramDirectory();
  if (dir.empty()) return {std::string(PELORIN_PLUGIN_INSTALLED) + "/" + kPluginName};
  return {Joined(dir, PELORIN_PLUGIN_FROM_BIN) + "/" + kPluginName, dir + "/" + kPluginName};
}

// The first candidate that is there, or else the first of all.
std::string PluginPath() {
  std::vector<std::string> candidates = Candidates();
  for (const std::string& path : candidates) {
    struct stat st;
    if (sys::FStatAt(AT_FDCWD, path.c_str(), &st, 0) == 0) return path;
  }
  return candidates.front();
}

bool Missing(const std::string& path) {
  std::string why = dlerror();
  if (why.starts_with(path + ": ")) why.erase(0, path.size() + 2);
  std::fprintf(stderr, "pelorin: the terminal screens need %s: %s\n", path.c_str(), why.c_str());
  return false;
}

}  // namespace

bool LoadTerminalHost(std::unique_ptr<Host>& host) {
  std::string path = PluginPath();
  // Never closed: the host's code lives there until the program ends.
  void* plugin = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!plugin) return Missing(path);
  auto entry = reinterpret_cast<decltype(&PelorinTerminalHost)>(dlsym(plugin, kEntry));
  if (!entry) return Missing(path);
  host.reset(entry());
  return true;
}

}  // namespace platform
