// The nightly runs that examples/ and the manual page recommend, run as they
// stand (their paths moved under a temporary root) through the real program
// and a real zip, as a user who may write only the lists' directory: each
// ends with 0, says nothing, and leaves both archives holding their lists
// under their own names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "lists_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string Quote(const std::string& s) { return "'" + s + "'"; }

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

std::vector<std::string> LinesOf(const std::string& path) {
  std::istringstream in(fixture::ReadFile(path));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Source(const std::string& name) { return std::string(PELORIN_SOURCE_DIR) + "/" + name; }

// The command of the crontab's one entry: the line after its five time fields.
std::string CrontabCommand(const std::string& path) {
  for (const std::string& line : LinesOf(path)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string field;
    for (int i = 0; i < 5; ++i) fields >> field;
    std::string command;
    std::getline(fields >> std::ws, command);
    return command;
  }
  return "";
}

// What the service runs, as a shell command: its directory, its environment
// and its ExecStart.
std::string ServiceCommand(const std::string& path) {
  std::string directory, environment, start;
  for (const std::string& line : LinesOf(path)) {
    auto value = [&](const std::string& key) {
      return line.rfind(key + "=", 0) == 0 ? line.substr(key.size() + 1) : std::string();
    };
    if (!value("WorkingDirectory").empty()) directory = value("WorkingDirectory");
    if (!value("Environment").empty()) environment += value("Environment") + " ";
    if (!value("ExecStart").empty()) start = value("ExecStart");
  }
  return "cd " + directory + " && env " + environment + start;
}

// The manual page's example lines (between .EX and .EE) as plain text.
std::vector<std::string> ManualExamples() {
  std::vector<std::string> lines;
  bool in = false;
  for (const std::string& line : LinesOf(Source("doc/pelorin.1"))) {
    if (line == ".EX" || line == ".EE") {
      in = line == ".EX";
      continue;
    }
    if (in) lines.push_back(Replaced(line, "\\-", "-"));
  }
  return lines;
}

// A BBS in <root>/srv/bbs whose data and download directories lie on its old
// drive C:, <root>/srv/dosc; the configuration puts the lists and archives in
// lists\ with the README's archiver; only lists/ may be written by the user.
struct ExampleBbs {
  fixture::TempDir root;
  std::string home = root / "srv/bbs";

  ExampleBbs() {
    ::chmod(root.path().c_str(), 0755);
    fixture::BbsContent bbs;
    bbs.dataPath = "C:\\BBS\\DATA\\";
    bbs.hostDataDir = "../dosc/bbs/data";
    fixture::AreaData util;
    util.name = "Utilities";
    util.dirName = "UTIL";
    util.downloadPath = "C:\\FILES\\UTIL\\";
    util.hostDownloadDir = "../dosc/files/util";
    util.number = 1;
    util.files = {fixture::ListedFile("NEW.ZIP", "#new", 4, fixture::DaysAgo(2)),
                  fixture::ListedFile("OLD.ZIP", "#old", 8, fixture::DaysAgo(400))};
    bbs.areas = {util};
    fixture::BuildBbs(home, bbs);
    ConfigRecord config = fixture::DefaultConfig();
    config.AreaFlags[1] = 1;
    config.MasterFile.assign("lists\\Pelorin.Lst");
    config.RecentFile.assign("lists\\Pelorin.New");
    config.MasterArc.assign("lists\\Pelorin.Zip");
    config.RecentArc.assign("lists\\New.Zip");
    config.ArchiveCmd.assign("zip -jq %1 %2");
    fixture::WriteFile(home + "/PELORIN.CFG", fixture::ConfigBytes(config));
    fixture::MakeDirs(home + "/lists");
    if (::geteuid() == 0) {
      EXPECT_EQ(::chown((home + "/lists").c_str(), 65534, 65534), 0);
    }
  }

  // The example's command with its paths moved here, run through /bin/sh as
  // cron and systemd would, as nobody when root runs the test.
  int Run(const std::string& example, std::string& err) const {
    std::string command = Replaced(Replaced(example, "/srv/", root.path() + "/srv/"),
                                   "/usr/bin/pelorin", PELORIN_BINARY);
    std::string bin = fs::path(PELORIN_BINARY).parent_path().string();
    std::string user =
        ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    std::string line = "cd / && env -u COMSPEC PATH=" + Quote(bin) + ":/usr/bin:/bin " + user +
                       "/bin/sh -c " + Quote(command) + " </dev/null >/dev/null 2>" +
                       Quote(root / "err");
    int status = std::system(line.c_str());
    err = fixture::ReadFile(root / "err");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The names an archive holds.
  std::string Holds(const std::string& archive) const {
    std::string list = "unzip -Z1 " + Quote(home + "/lists/" + archive) + " >" + Quote(root / "z");
    if (std::system(list.c_str()) != 0) return "(no archive)";
    return fixture::ReadFile(root / "z");
  }
};

TEST(Examples, NightlyRunsWorkEndToEnd) {
  if (std::system("command -v zip >/dev/null && command -v unzip >/dev/null") != 0)
    GTEST_SKIP() << "zip and unzip are needed";
  std::vector<std::string> manual = ManualExamples();
  ASSERT_FALSE(manual.empty());
  std::string cron = CrontabCommand(Source("examples/crontab"));
  // The manual's crontab line is the crontab's, and its service lines are the
  // service's.
  std::vector<std::string> service = LinesOf(Source("examples/pelorin.service"));
  std::vector<std::string> timer = LinesOf(Source("examples/pelorin.timer"));
  bool cronShown = false;
  for (const std::string& line : manual) {
    if (line.find("pelorin -M -N") != std::string::npos && line.rfind("0 4 ", 0) == 0)
      cronShown = line.substr(line.find("cd ")) == cron;
    if (line.find('=') != std::string::npos && line.find(' ') == std::string::npos) {
      bool found = std::find(service.begin(), service.end(), line) != service.end() ||
                   std::find(timer.begin(), timer.end(), line) != timer.end();
      EXPECT_TRUE(found) << line;
    }
  }
  EXPECT_TRUE(cronShown) << cron;

  std::string shell = manual.front();  // the first example: the command by hand
  const struct {
    const char* what;
    std::string command;
  } cases[] = {
      {"the crontab's line", cron},
      {"the service", ServiceCommand(Source("examples/pelorin.service"))},
      {"the manual page's command", shell},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.what << ": " << c.command);
    ExampleBbs bbs;
    std::string err;
    EXPECT_EQ(bbs.Run(c.command, err), 0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(bbs.Holds("Pelorin.Zip"), "Pelorin.Lst\n");
    EXPECT_EQ(bbs.Holds("New.Zip"), "Pelorin.New\n");
    EXPECT_EQ(listtest::FileLines(fixture::ReadFile(bbs.home + "/lists/Pelorin.New")).size(), 1u);
  }
}

}  // namespace
