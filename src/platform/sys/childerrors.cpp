#include "platform/sys/childerrors.h"

#include <algorithm>
#include <string_view>

#include "platform/sys/host.h"
#include "platform/sys/syscalls.h"

namespace platform {
namespace {

// The first kKeptErrorBytes of fd (and its whole size in total).
std::string KeptText(int fd, off_t& total) {
  struct stat st {};
  total = sys::FStat(fd, &st) == 0 ? st.st_size : 0;
  std::string text(std::min<std::size_t>(static_cast<std::size_t>(total), kKeptErrorBytes), '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    ssize_t n = sys::PRead(fd, text.data() + got, text.size() - got, static_cast<off_t>(got));
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  text.resize(got);
  return text;
}

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

int OpenChildErrors() {
  if (!TheHost().Interactive()) return -1;
  return sys::MemFdCreate("pelorin-child-stderr");
}

std::vector<std::string> TakeChildErrors(int fd) {
  if (fd < 0) return {};
  off_t total = 0;
  std::string text = KeptText(fd, total);
  sys::Close(fd);
  std::vector<std::string> lines = Lines(text);
  if (static_cast<std::size_t>(total) > text.size())
    lines.push_back("(its standard error was cut here: " +
                    std::to_string(static_cast<std::size_t>(total) - text.size()) + " more bytes)");
  return lines;
}

}  // namespace platform
