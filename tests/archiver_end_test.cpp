// An archiver that hangs ends with the run: a signal to the program reaches
// the archiver's whole process group, what is left of it after the grace
// time is killed, and the program ends with the signal's status, its
// outputs as after any such signal.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "lists_fixture.h"
#include "program_child.h"

namespace {

using std::chrono::milliseconds;

// The group's id, once the archiver has written it into the file.
pid_t GroupIn(const std::string& path) {
  auto deadline = std::chrono::steady_clock::now() + milliseconds(20000);
  while (std::chrono::steady_clock::now() < deadline) {
    if (fixture::Exists(path)) {
      std::string text = fixture::ReadFile(path);
      if (!text.empty() && text.back() == '\n') return static_cast<pid_t>(std::atol(text.c_str()));
    }
    std::this_thread::sleep_for(milliseconds(10));
  }
  return 0;
}

TEST(ArchiverEnd, HangingArchiverEndsWithTheRun) {
  struct Case {
    const char* what;
    const char* script;  // hang.sh; writes its group's id into its first argument
    int signal, status;
  } cases[] = {
      {"SIGTERM", "sleep 1000 & sleep 1000", SIGTERM, 143},
      {"SIGTERM, ignored by the archiver", "trap '' TERM; sleep 1000 & sleep 1000", SIGTERM, 143},
      {"SIGHUP", "sleep 1000 & sleep 1000", SIGHUP, 129},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    listtest::Site site;
    site.AddArea("One", "ONE").files.resize(2);
    site.config.ArchiveCmd.assign("sh hang.sh %1 %2");
    site.Build();
    fixture::WriteFile(site.root / "hang.sh",
                       "cut -d' ' -f5 /proc/$$/stat >\"$1.tmp\"\n"
                       "mv \"$1.tmp\" \"$1\"\n" +
                           std::string(c.script) + "\n");
    childtest::ProgramChild run(site.root.path(), {"-M", "-N"});
    pid_t group = GroupIn(site.root / "Pelorin.Zip");
    ASSERT_GT(group, 0);
    ASSERT_EQ(::kill(-group, 0), 0);  // the archiver runs
    ::kill(run.Pid(), c.signal);
    EXPECT_EQ(run.Wait(milliseconds(10000)), c.status);
    errno = 0;
    EXPECT_EQ(::kill(-group, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    // The Master list was put in place before its archiver; the Recent list
    // was never made, and nothing of it is left.
    EXPECT_TRUE(fixture::Exists(site.root / "Pelorin.Lst"));
    EXPECT_EQ(
        fixture::ListDir(site.root.path()),
        (std::vector<std::string>{"FILES", "ONE.dir", "PELORIN.CFG", "Pelorin.Lst", "Pelorin.Zip",
                                  "err", "err.out", "hang.sh", "status.dat", "uploads.dat"}));
  }
}

}  // namespace
