// One run of a BBS at a time: batch runs of one BBS take turns on the lock of
// its home directory, a run that waits says so once and still ends as any
// run, and a list made from the setup screens holds the lock for its time
// only, also when it fails.
#include "platform/runlock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "config/config.h"
#include "lists/makelist.h"
#include "lists_fixture.h"
#include "platform/errors.h"
#include "program_child.h"
#include "tmux_fixture.h"

namespace {

using std::chrono::milliseconds;

const char kWaiting[] = "pelorin: waiting for another run of this BBS to end\n";

bool Have(const char* programs) {
  return std::system(("command -v " + std::string(programs) + " >/dev/null 2>&1").c_str()) == 0;
}

// Eight batch runs at once, each packing with a real zip: every run ends
// with 0, every archive is whole, and nothing of the runs is left behind.
TEST(RunLock, SimultaneousBatchRunsTakeTurns) {
  if (!Have("zip") || !Have("unzip")) GTEST_SKIP() << "zip and unzip are needed";
  listtest::Site site;
  for (int i = 0; i < 3; ++i) site.AddArea("Area " + std::to_string(i), "A" + std::to_string(i));
  for (auto& area : site.bbs.areas) {
    area.files.resize(10000);
    for (std::size_t k = 0; k < area.files.size(); ++k)
      area.files[k].name = area.dirName + "F" + std::to_string(k) + ".ZIP";
  }
  site.config.ArchiveCmd.assign("zip -q %1 %2");
  site.Build();
  const std::vector<std::string> bbsFiles = fixture::ListDir(site.root.path());
  fixture::TempDir logs;
  std::vector<std::unique_ptr<childtest::ProgramChild>> runs;
  for (int i = 0; i < 8; ++i)
    runs.push_back(std::make_unique<childtest::ProgramChild>(
        site.root.path(), std::vector<std::string>{"-M", "-N"}, logs / std::to_string(i)));
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(runs[i]->Wait(milliseconds(60000)), 0);
    std::string err = fixture::ReadFile(logs / std::to_string(i));
    EXPECT_TRUE(err.empty() || err == kWaiting) << err;
  }
  std::vector<std::string> expected = bbsFiles;
  for (const char* made : {"New.Zip", "Pelorin.Lst", "Pelorin.New", "Pelorin.Zip"})
    expected.push_back(made);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(fixture::ListDir(site.root.path()), expected);
  for (const char* archive : {"Pelorin.Zip", "New.Zip"}) {
    std::string test = "unzip -tq " + site.root / archive + " >/dev/null";
    EXPECT_EQ(std::system(test.c_str()), 0) << archive;
  }
}

// The lock held elsewhere (here by the test): the run waits, says so once
// after a second, and then runs when the lock is let go, or ends as usual
// on a signal while it waits.
TEST(RunLock, WaitingRunSaysSoOnce) {
  const struct {
    const char* what;
    int signal;  // 0: the lock is let go
    int status;
  } cases[] = {{"let go", 0, 0}, {"SIGTERM while waiting", SIGTERM, 143}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    listtest::Site site;
    site.AddArea("One", "ONE").files.resize(1);
    site.Build();
    int held = ::open(site.root.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    childtest::ProgramChild run(site.root.path(), {"-M", "-N"});
    ASSERT_TRUE(tmuxtest::WaitUntil(
        [&] { return fixture::ReadFile(site.root / "err") == kWaiting; }, milliseconds(20000)));
    EXPECT_FALSE(fixture::Exists(site.root / "Pelorin.Lst"));
    if (c.signal)
      ::kill(run.Pid(), c.signal);
    else
      ::close(held);
    EXPECT_EQ(run.Wait(), c.status);
    if (c.signal) ::close(held);
    EXPECT_EQ(fixture::ReadFile(site.root / "err"), kWaiting);
    EXPECT_EQ(fixture::Exists(site.root / "Pelorin.New"), c.signal == 0);
  }
}

// A list made from the setup screens holds the lock while it and its
// archiver run (the archiver cannot take it), and lets it go when it ends,
// also when it fails.
TEST(RunLock, ListFromTheScreensHoldsTheLockForItsTime) {
  if (!Have("flock")) GTEST_SKIP() << "flock(1) is needed";
  for (bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "failing" : "made");
    listtest::Site site;
    site.AddArea("One", "ONE").files.resize(1);
    site.config.ArchiveCmd.assign("sh probe.sh %1 %2");
    if (fails) site.config.MasterFile.assign("NODIR\\Pelorin.Lst");
    site.Build();
    fixture::WriteFile(site.root / "probe.sh", "flock -n . true; echo $? >locked\n");
    fixture::ChangeDir cd(site.root.path());
    platform::HeadlessHost host;
    platform::SetHost(&host);
    SetRunDefaults();
    LoadSetup();
    int status = 0;
    try {
      MakeList(kMasterList);
    } catch (const ProgramEnd& end) {
      status = end.status;
    }
    ConfigFile.Close();
    platform::SetHost(nullptr);
    EXPECT_EQ(status, fails ? dos::kPathNotFound : 0);
    EXPECT_FALSE(platform::RunLock::Held());
    EXPECT_EQ(site.Read("locked"), fails ? "" : "1\n");
    EXPECT_EQ(std::system("flock -n . true"), 0);
  }
}

}  // namespace
