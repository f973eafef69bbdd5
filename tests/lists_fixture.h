// A small synthetic BBS for the list tests and a way to run the program on it
// in-process, with today's date fixed.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bbsfixture.h"
#include "driver/driver.h"
#include "platform/pc/headless.h"

namespace listtest {

constexpr platform::Date kMonday4March1991{1991, 3, 4, 1};
constexpr const char kCrLf[] = "\r\n";

// The FileDate of the day that lies daysBefore days before today.
inline std::string DateBefore(const platform::Date& today, int daysBefore) {
  using namespace std::chrono;
  sys_days t = year_month_day{year{today.year}, month{static_cast<unsigned>(today.month)},
                              day{static_cast<unsigned>(today.day)}};
  year_month_day d{t - days{daysBefore}};
  char text[16];
  std::snprintf(text, sizeof text, "%02u/%02u/%02d", static_cast<unsigned>(d.month()),
                static_cast<unsigned>(d.day()), static_cast<int>(d.year()) % 100);
  return text;
}

struct Ended {
  int status = -1;
  std::vector<std::string> told;
};

// A BBS under a temporary root: data files in the root itself, each area's
// files in FILES/<DirName>.
struct Site {
  fixture::TempDir root;
  fixture::BbsContent bbs;
  ConfigRecord config = fixture::DefaultConfig();

  Site() {
    config.MasterHeader.assign("");
    config.RecentHeader.assign("");
  }

  fixture::AreaData& AddArea(const std::string& name, const std::string& dirName) {
    fixture::AreaData area;
    area.name = name;
    area.dirName = dirName;
    area.downloadPath = "FILES\\" + dirName + "\\";
    area.hostDownloadDir = "FILES/" + dirName;
    area.number = static_cast<uint16_t>(bbs.areas.size() % kMaxAreas);
    config.AreaFlags[area.number] = 1;
    bbs.areas.push_back(area);
    return bbs.areas.back();
  }

  void Build() {
    fixture::BuildBbs(root.path(), bbs);
    fixture::WriteFile(root / "PELORIN.CFG", fixture::ConfigBytes(config));
  }

  Ended Run(const std::vector<std::string>& params, platform::Date today = kMonday4March1991,
            bool interactive = true) {
    fixture::ChangeDir cd(root.path());
    platform::HeadlessHost host(interactive);
    host.today = today;
    platform::SetHost(&host);
    Ended ended;
    ended.status = RunProgram(params);
    ended.told = host.told;
    platform::SetHost(nullptr);
    return ended;
  }
  // A batch run as from a maintenance script: no terminal.
  Ended Batch(const std::vector<std::string>& params) {
    return Run(params, kMonday4March1991, false);
  }

  std::string Read(const std::string& name) const { return fixture::ReadFile(root / name); }
};

// The lines of a list, split at CR LF.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(kCrLf, start)) != std::string::npos; start = at + 2)
    lines.push_back(text.substr(start, at - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The file lines of a list: those whose description begins with '#'.
inline std::vector<std::string> FileLines(const std::string& text) {
  std::vector<std::string> found;
  for (const std::string& line : Lines(text))
    if (line.size() > 22 && line[22] == '#') found.push_back(line);
  return found;
}

// What a shell command writes to its standard output; its exit status in
// status.
inline std::optional<std::string> Output(const std::string& command, int* status = nullptr) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return std::nullopt;
  std::string out;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  int r = ::pclose(pipe);
  if (status) *status = WIFEXITED(r) ? WEXITSTATUS(r) : -1;
  return out;
}

inline std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// The command that runs headless Chromium on a page, with a profile of its
// own; "" when there is no chromium.
inline std::string Chromium(const fixture::TempDir& profile, const std::string& options) {
  int found = -1;
  Output("command -v chromium >/dev/null 2>&1", &found);
  if (found != 0) return "";
  return "timeout 120 chromium --headless --disable-gpu --disable-quic --no-first-run "
         "--disable-background-networking --disable-component-update --disable-sync "
         "--hide-scrollbars --user-data-dir=" +
         Quoted(profile.path()) + (::geteuid() == 0 ? " --no-sandbox " : " ") + options;
}

}  // namespace listtest
