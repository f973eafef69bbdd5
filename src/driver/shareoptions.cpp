#include "driver/shareoptions.h"

#include <string_view>

#include "platform/errors.h"

namespace {

constexpr int kRefused = 1;  // the command line's other refusals have it too
constexpr std::size_t kMostDigits = 9;

[[noreturn]] void RefuseWait(std::string_view given) {
  throw ProgramEnd{kRefused, "pelorin: " + std::string(given) +
                                 ": --wait needs a whole number of seconds, 0 to 999999999 "
                                 "(--wait=SECONDS; 0: do not wait)"};
}

}  // namespace

ShareOptions ParseShareOptions(const std::vector<std::string>& params) {
  constexpr std::string_view kWait = "--wait";
  ShareOptions options;
  for (const std::string& param : params) {
    if (param == "--keep-root") options.keepRoot = true;
    std::string_view p = param;
    if (p.substr(0, kWait.size()) != kWait) continue;
    std::string_view value = p.substr(kWait.size());
    if (value.empty() || value[0] != '=') {
      if (value.empty()) RefuseWait(param);
      continue;  // another option that starts so
    }
    value.remove_prefix(1);
    if (value.empty() || value.size() > kMostDigits ||
        value.find_first_not_of("0123456789") != std::string_view::npos)
      RefuseWait(param);
    int seconds = 0;
    for (char c : value) seconds = seconds * 10 + (c - '0');
    options.waitSeconds = seconds;
  }
  return options;
}
