// What a list run tells without stopping: a download directory that cannot be
// read and a header that cannot be used, each once, with status 104 and the
// lists as they would be otherwise; and the messages of the stops that name a
// setting or a drive that is not mapped.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "lists_fixture.h"
#include "run/run.h"

namespace {

using fixture::ListedFile;
using listtest::Ended;
using listtest::Site;

constexpr uid_t kNobody = 65534;

// The run of a user who is not root: in a child that gives up root first.
// The site's root becomes the user's, so that the lists can be written.
Ended RunAsNobody(Site& site, const std::vector<std::string>& params) {
  // Only the root directory itself changes hands, not what is in it. That is enough to create and
  // replace lists there, while a file or directory that root has set to mode 0 stays closed to the
  // child.
  EXPECT_EQ(::chown(site.root.path().c_str(), kNobody, kNobody), 0);
  int out[2];
  if (::pipe(out) != 0) return {};
  // The child works on its own copy of the site and of the test's state, so the parent learns of
  // the run only through the files, the pipe and the exit status. An expectation that fails inside
  // the child does not fail the test.
  pid_t child = ::fork();
  if (child == 0) {
    ::close(out[0]);
    // The order matters: once the user id is given up, the process may no longer change its
    // groups. Status 120 marks a failure here and matches no status the cases expect.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
      ::_exit(120);
    Ended ended = site.Run(params);
    std::string report;
    // A zero byte ends each message, because a message may itself contain line feeds.
    for (const std::string& line : ended.told) report += line + '\0';
    (void)!::write(out[1], report.data(), report.size());
    ::_exit(ended.status);
  }
  ::close(out[1]);
  // The parent has closed its own writing end by now, otherwise the read below would never see the
  // end of the pipe. It reads everything before it waits, so a child blocked on a full pipe cannot
  // hang both.
  std::string report;
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) report.append(buffer, n);
  ::close(out[0]);
  int wstatus = 0;
  ::waitpid(child, &wstatus, 0);
  Ended ended;
  // A child ended by a signal has no exit status and is given as -1.
  ended.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  // With "a", zero, "b", zero the first round takes position 0 up to 1 and the next starts at 2.
  // Text after the last zero byte would be dropped.
  for (std::size_t at = 0, end; (end = report.find('\0', at)) != std::string::npos; at = end + 1)
    ended.told.push_back(report.substr(at, end - at));
  return ended;
}

// Two areas; the second's download directory is set up by each case.
struct TwoAreas : Site {
  TwoAreas() {
    AddArea("Util", "UTIL").files = {ListedFile("U.ZIP", "#u")};
    auto& games = AddArea("Games", "GAMES");
    games.files = {ListedFile("G.ZIP", "#g"), ListedFile("H.ZIP", "#h")};
    config.ShowOffline = 1;  // the lines of the unreadable area show as offline
  }
};

TEST(ListsNotices, DownloadDirectoryThatCannotBeRead) {
  ::unsetenv("PELORIN_DRIVE_D");
  const std::string told = "Area 1 (Games): download directory ";
  const struct {
    const char* what;
    std::function<void(Site&)> setUp;  // before the BBS is built
    std::function<void(Site&)> after;  // after
    bool asNobody;
    std::string line;  // empty: none, status 0
  } cases[] = {
      {"a missing directory means offline",
       [](Site& s) { s.bbs.areas[1].hostDownloadDir = "ELSEWHERE"; }, nullptr, false, ""},
      {"a file in place of the directory",
       [](Site& s) { s.bbs.areas[1].hostDownloadDir = "ELSEWHERE"; },
       [](Site& s) { fixture::WriteFile(s.root / "FILES/GAMES", "not a directory"); }, false,
       told + "FILES\\GAMES\\ cannot be read: not a directory"},
      {"a directory the user may not read", nullptr,
       [](Site& s) { ::chmod((s.root / "FILES/GAMES").c_str(), 0); }, true,
       told + "FILES\\GAMES\\ cannot be read: permission denied"},
  };
  std::string offline;  // the lists of the missing directory
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.asNobody && ::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    TwoAreas site;
    if (c.setUp) c.setUp(site);
    site.Build();
    if (c.after) c.after(site);
    Ended ended = c.asNobody ? RunAsNobody(site, {"-M", "-N"}) : site.Run({"-M", "-N"});
    // Told once for both lists.
    EXPECT_EQ(ended.status, c.line.empty() ? 0 : kNoticeStatus);
    EXPECT_EQ(ended.told,
              c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line});
    std::string lists = site.Read("Pelorin.Lst") + site.Read("Pelorin.New");
    EXPECT_NE(lists.find("G.ZIP        Offline"), std::string::npos);
    EXPECT_EQ(lists.find("U.ZIP        Offline"), std::string::npos);
    if (offline.empty()) offline = lists;
    EXPECT_EQ(lists, offline);
  }
}

// A selected area on a drive without its mapping stops the run before any
// list is made: the lists and archives of the last run stay as they were,
// and nothing is left beside them. An area that is not selected does not.
TEST(ListsNotices, UnmappedDownloadDriveKeepsTheLists) {
  TwoAreas site;
  site.bbs.areas[1].downloadPath = "d:\\FILES\\GAMES\\";
  auto& other = site.AddArea("Other", "OTHER");
  other.downloadPath = "E:\\OTHER\\";
  site.config.AreaFlags[other.number] = 0;
  site.config.ArchiveCmd.assign("cp %2 %1");
  site.config.MasterArc.assign("Pelorin.Arc");
  site.config.RecentArc.assign("Pelorin.Ar2");
  site.Build();
  ::unsetenv("PELORIN_DRIVE_E");
  ::setenv("PELORIN_DRIVE_D", site.root.path().c_str(), 1);
  ASSERT_EQ(site.Run({"-M", "-N"}).status, 0);
  const std::vector<std::string> names = {"Pelorin.Lst", "Pelorin.New", "Pelorin.Arc",
                                          "Pelorin.Ar2"};
  std::vector<std::string> before;
  for (const std::string& name : names) before.push_back(site.Read(name));
  EXPECT_EQ(before[2], before[0]);  // the archiver ran
  const std::vector<std::string> files = fixture::ListDir(site.root.path());
  ::unsetenv("PELORIN_DRIVE_D");
  for (bool batch : {true, false}) {
    SCOPED_TRACE(batch);
    Ended ended = batch ? site.Batch({"-M", "-N"}) : site.Run({"-N"});
    EXPECT_EQ(ended.status, 3);
    EXPECT_EQ(ended.told, std::vector<std::string>{
                              "Area 1 (Games): download directory d:\\FILES\\GAMES\\\n"
                              "Runtime error 3 (Path not found), file: d:\\FILES\\GAMES\\\n"
                              "Path not found: drive D: is not mapped (set PELORIN_DRIVE_D)"});
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(site.Read(names[i]), before[i]);
    EXPECT_EQ(fixture::ListDir(site.root.path()), files);
  }
}

TEST(ListsNotices, HeaderThatCannotBeUsed) {
  const struct {
    const char* what;
    std::function<void(Site&)> setUp;
    bool asNobody;
    std::string line;
  } cases[] = {
      {"missing", [](Site&) {}, false, ""},
      {"in a missing directory", [](Site& s) { s.config.MasterHeader.assign("NODIR\\X.HDR"); },
       false, ""},
      {"a directory", [](Site& s) { fixture::MakeDirs(s.root / "Master.Hdr"); }, false,
       "Header file Master.Hdr cannot be read: it is a directory; the list has no header"},
      {"one the user may not read",
       [](Site& s) {
         // Written while still root and then closed to everyone, so that the child finds the file
         // but may not open it.
         fixture::WriteFile(s.root / "Master.Hdr", "secret\r\n");
         ::chmod((s.root / "Master.Hdr").c_str(), 0);
       },
       true, "Header file Master.Hdr cannot be read: access denied; the list has no header"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.asNobody && ::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    Site site;
    site.config.MasterHeader.assign("Master.Hdr");
    site.config.RecentHeader.assign("Master.Hdr");  // told once for both lists
    c.setUp(site);
    site.Build();
    Ended ended = c.asNobody ? RunAsNobody(site, {"-M", "-N"}) : site.Run({"-M", "-N"});
    EXPECT_EQ(ended.status, c.line.empty() ? 0 : kNoticeStatus);
    EXPECT_EQ(ended.told,
              c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line});
    // Two blanks and the block character begin the title block, so nothing of a header stands
    // ahead of it.
    EXPECT_EQ(site.Read("Pelorin.Lst").substr(0, 3), "  \xFE");
    EXPECT_EQ(site.Read("Pelorin.New").substr(0, 3), "  \xFE");
  }
}

// A notice does not hide an error or an archiver that failed.
TEST(ListsNotices, ErrorsAndTheArchiverWin) {
  // The order of precedence is an error first, then a failed archiver, then a notice. The header
  // that is a directory gives a notice in every run, so each status below has to win over it or be
  // it.
  for (bool archiverFails : {false, true}) {
    SCOPED_TRACE(archiverFails);
    Site site;
    site.config.MasterHeader.assign("Master.Hdr");
    // The command false ends with a failure whatever its arguments; the empty command stands for
    // no archiving.
    site.config.ArchiveCmd.assign(archiverFails ? "false %1 %2" : "");
    // This path can only fail when the Recent list is asked for: the run with -M alone gets past
    // it, the run with -N added ends with 3.
    site.config.RecentFile.assign("NODIR\\Pelorin.New");
    site.Build();
    fixture::MakeDirs(site.root / "Master.Hdr");
    Ended ended = site.Run({"-M"});
    EXPECT_EQ(ended.status, archiverFails ? kArchiverFailedStatus : kNoticeStatus);
    ended = site.Run({"-M", "-N"});
    EXPECT_EQ(ended.status, 3);
  }
}

TEST(ListsNotices, StopMessages) {
  ::unsetenv("PELORIN_DRIVE_C");
  // The message repeats the path as it was set, "c:\P.LST", but names the drive and its variable
  // with a capital C. A path without a drive gets no second line about mapping.
  const struct {
    const char* what;
    std::function<void(Site&)> setUp;
    std::vector<std::string> params;
    int status;
    std::string told;
  } cases[] = {
      {"an empty Master file name",
       [](Site& s) { s.config.MasterFile.assign(""); },
       {"-M"},
       3,
       "Runtime error 3 (Path not found): the Master file name is empty"},
      {"an empty Recent file name",
       [](Site& s) { s.config.RecentFile.assign(""); },
       {"-M", "-N"},
       3,
       "Runtime error 3 (Path not found): the Recent file name is empty"},
      {"a data path on an unmapped drive",
       [](Site& s) { s.bbs.dataPath = "C:\\BBS\\DATA\\"; },
       {"-M"},
       3,
       "Error, file: C:\\BBS\\DATA\\uploads.dat\n"
       "Path not found: drive C: is not mapped (set PELORIN_DRIVE_C)"},
      {"a list on an unmapped drive",
       [](Site& s) { s.config.MasterFile.assign("c:\\P.LST"); },
       {"-M"},
       3,
       "Runtime error 3 (Path not found), file: c:\\P.LST\n"
       "Path not found: drive C: is not mapped (set PELORIN_DRIVE_C)"},
      {"a list in a missing directory, on no drive",
       [](Site& s) { s.config.MasterFile.assign("NODIR\\P.LST"); },
       {"-M"},
       3,
       "Runtime error 3 (Path not found), file: NODIR\\P.LST"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Site site;
    c.setUp(site);
    site.Build();
    Ended ended = site.Run(c.params);
    EXPECT_EQ(ended.status, c.status);
    ASSERT_FALSE(ended.told.empty());
    // Only the last message is compared, so others may come before it.
    EXPECT_EQ(ended.told.back(), c.told);
  }
}

}  // namespace
