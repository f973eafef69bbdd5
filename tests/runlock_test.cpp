// One run of a BBS at a time: batch runs of one BBS take turns on the lock
// file beside its Master list, a run that waits says whose run it waits for
// and gives up at its limit, a lock file that is not the run's to use is
// refused, and a list made from the setup screens holds the lock for its
// time only, also when it fails, or gives up on Esc.
#include "platform/pc/runlock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string_view>
#include <thread>

#include "config/config.h"
#include "lists/makelist.h"
#include "lists_fixture.h"
#include "platform/dos/errors.h"
#include "platform/sys/syscalls.h"
#include "program_child.h"
#include "setup/listpanel.h"
#include "setup_fixture.h"
#include "tmux_fixture.h"

namespace {

using std::chrono::milliseconds;

// The holder's process id as the lock file names it: the test's own.
const std::string kHolder = std::to_string(::getpid());
const std::string kWaiting = "pelorin: waiting for the run of process " + kHolder + " to end\n";

bool Have(const char* programs) {
  return std::system(("command -v " + std::string(programs) + " >/dev/null 2>&1").c_str()) == 0;
}

// The lock of the BBS in dir, held by the test as another run would hold
// it, its file naming the process holder (by default this one).
class HeldLock {
 public:
  explicit HeldLock(const std::string& dir, const std::string& holder = kHolder) {
    fd_ = ::open((dir + "/" + fixture::kRunLockFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0660);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    held_ = fd_ >= 0 && ::fcntl(fd_, F_OFD_SETLK, &lock) == 0 && ::ftruncate(fd_, 0) == 0 &&
            ::pwrite(fd_, (holder + "\n").data(), holder.size() + 1, 0) ==
                static_cast<ssize_t>(holder.size() + 1);
  }
  ~HeldLock() { Release(); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  bool Held() const { return held_; }
  void Release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  bool held_ = false;
};

// A lock file of the owner of its directory serves a run as root too: runs
// of the BBS's user made it in the BBS home, and a run kept root follows.
TEST(RunLock, LockFileOfItsDirectorysOwnerServesARootRun) {
  if (::geteuid() != 0) GTEST_SKIP() << "a home of another user needs root";
  listtest::Site site;
  site.AddArea("One", "ONE").files.resize(1);
  site.Build();
  const std::string lock = site.root / fixture::kRunLockFile;
  fixture::WriteFile(lock, "");
  ASSERT_EQ(::chown(lock.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chown(site.root.path().c_str(), 65534, 65534), 0);
  childtest::ProgramChild run(site.root.path(), {"-M", "--keep-root"}, site.root / "err");
  EXPECT_EQ(run.Wait(), 0) << fixture::ReadFile(site.root / "err");
  EXPECT_TRUE(fixture::Exists(site.root / "Pelorin.Lst"));
}

// A lock file that every user may open could be held by any of them with a
// read lock: the run's own loses the bits for others; a file that names a
// process that has ended does not name the holder.
TEST(RunLock, LockFileKeptFromOthersAndItsHolderAlive) {
  listtest::Site site;
  site.AddArea("One", "ONE").files.resize(1);
  site.Build();
  const std::string lock = site.root / fixture::kRunLockFile;
  fixture::WriteFile(lock, "");
  ASSERT_EQ(::chmod(lock.c_str(), 0666), 0);
  {
    childtest::ProgramChild run(site.root.path(), {"-M"}, site.root / "err");
    EXPECT_EQ(run.Wait(), 0) << fixture::ReadFile(site.root / "err");
  }
  struct stat st;
  ASSERT_EQ(::stat(lock.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0660u);
  HeldLock held(site.root.path(), "999999999");  // no such process
  ASSERT_TRUE(held.Held());
  childtest::ProgramChild run(site.root.path(), {"-M", "--wait=0"}, site.root / "err");
  EXPECT_EQ(run.Wait(), 105);
  EXPECT_EQ(fixture::ReadFile(site.root / "err"),
            "pelorin: another run of this BBS holds the lock of this BBS; nothing written\n");
}

// Whether no run holds the lock of the BBS in dir now.
bool LockFree(const std::string& dir) {
  HeldLock probe(dir);
  return probe.Held();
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
  // The holder's id may not be in the file yet when a run looks.
  const std::regex waiting(
      "(pelorin: waiting for (the run of process [0-9]+|another run of this BBS) to end\n)?");
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(runs[i]->Wait(milliseconds(60000)), 0);
    std::string err = fixture::ReadFile(logs / std::to_string(i));
    EXPECT_TRUE(std::regex_match(err, waiting)) << err;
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
  EXPECT_TRUE(LockFree(site.root.path()));
}

// The lock held elsewhere: the run waits, names the holder once after a
// second, and runs when the lock is let go, ends as usual on a signal while
// it waits, or ends with 105 at its limit (at once for 0) having written
// nothing.
TEST(RunLock, WaitingRunNamesTheHolderAndKeepsItsLimit) {
  const struct {
    const char* what;
    const char* wait;  // the --wait option, if any
    int signal;        // 0: the lock is let go once the run waits
    int status;
    std::string err;
  } cases[] = {
      {"let go", "", 0, 0, kWaiting},
      {"SIGTERM while waiting", "", SIGTERM, 143, kWaiting},
      {"--wait=0", "--wait=0", -1, 105,
       "pelorin: the run of process " + kHolder + " holds the lock of this BBS; nothing written\n"},
      {"--wait=2", "--wait=2", -1, 105,
       kWaiting + "pelorin: gave up waiting for the run of process " + kHolder +
           " to end after 2 seconds; nothing written\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    listtest::Site site;
    site.AddArea("One", "ONE").files.resize(1);
    site.Build();
    HeldLock held(site.root.path());
    ASSERT_TRUE(held.Held());
    std::vector<std::string> params = {"-M", "-N"};
    if (*c.wait) params.push_back(c.wait);
    childtest::ProgramChild run(site.root.path(), params);
    if (c.signal >= 0) {
      ASSERT_TRUE(tmuxtest::WaitUntil(
          [&] { return fixture::ReadFile(site.root / "err") == kWaiting; }, milliseconds(20000)));
      EXPECT_FALSE(fixture::Exists(site.root / "Pelorin.Lst"));
      if (c.signal)
        ::kill(run.Pid(), c.signal);
      else
        held.Release();
    }
    EXPECT_EQ(run.Wait(), c.status);
    EXPECT_EQ(fixture::ReadFile(site.root / "err"), c.err);
    EXPECT_EQ(fixture::Exists(site.root / "Pelorin.New"), c.status == 0);
  }
}

// A lock file that a run could be fooled by, or that another user could
// hold, is not used: 105, a line naming it, nothing written.
TEST(RunLock, LockFileNotTheRunsToUseIsRefused) {
  const std::string notUsed = "pelorin: lock file .pelorin.lock not used: ";
  const struct {
    const char* what;
    void (*plant)(const std::string& lock);
    std::string why;
    bool needsRoot;
  } cases[] = {
      {"a symbolic link",
       [](const std::string& lock) { ASSERT_EQ(::symlink("made-by-the-link", lock.c_str()), 0); },
       "it is a symbolic link", false},
      {"a directory", [](const std::string& lock) { ASSERT_EQ(::mkdir(lock.c_str(), 0755), 0); },
       "it is not a regular file", false},
      {"a FIFO", [](const std::string& lock) { ASSERT_EQ(::mkfifo(lock.c_str(), 0666), 0); },
       "it is not a regular file", false},
      {"another name of status.dat",
       [](const std::string& lock) {
         std::string status = lock.substr(0, lock.rfind('/')) + "/status.dat";
         ASSERT_EQ(::link(status.c_str(), lock.c_str()), 0);
       },
       "it has other names (hard links)", false},
      {"another user's file",
       [](const std::string& lock) {
         fixture::WriteFile(lock, "");
         ASSERT_EQ(::chown(lock.c_str(), 65534, 65534), 0);
         ASSERT_EQ(::chmod(lock.c_str(), 0666), 0);
       },
       "it belongs to user 65534, not to this run's user, root or its directory's owner", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && ::geteuid() != 0) {
      std::cout << "[  SKIPPED ] " << c.what << ": a file of another user needs root\n";
      continue;
    }
    listtest::Site site;
    site.AddArea("One", "ONE").files.resize(1);
    site.Build();
    c.plant(site.root / fixture::kRunLockFile);
    const std::vector<std::string> before = fixture::ListDir(site.root.path());
    const std::string status = site.Read("status.dat");
    childtest::ProgramChild run(site.root.path(), {"-M", "-N"}, site.root / "err");
    EXPECT_EQ(run.Wait(), 105);
    std::vector<std::string> after = fixture::ListDir(site.root.path());
    after.erase(std::remove(after.begin(), after.end(), "err"), after.end());
    after.erase(std::remove(after.begin(), after.end(), "err.out"), after.end());
    EXPECT_EQ(after, before);
    EXPECT_EQ(site.Read("status.dat"), status);
    EXPECT_EQ(fixture::ReadFile(site.root / "err"), notUsed + c.why + "; nothing written\n");
  }
}

// Where no lock file can be made, the run goes on and says so once.
int RefuseLockFile(int dirFd, const char* path, int flags, mode_t mode) {
  if (std::string_view(path) == fixture::kRunLockFile) {
    errno = EACCES;
    return -1;
  }
  return sys::RealCalls().openat(dirFd, path, flags, mode);
}

TEST(RunLock, NoLockFileThereRunsUnlockedSayingSo) {
  listtest::Site site;
  site.AddArea("One", "ONE").files.resize(1);
  site.Build();
  ASSERT_TRUE(sys::SetCall("openat", RefuseLockFile));
  listtest::Ended ended = site.Batch({"-M", "-N"});
  sys::ResetCalls();
  EXPECT_EQ(ended.status, 0);
  EXPECT_EQ(ended.told,
            std::vector<std::string>{"pelorin: no lock file can be made in the current directory "
                                     "(file access denied); the run goes on unlocked"});
  EXPECT_TRUE(fixture::Exists(site.root / "Pelorin.New"));
}

// A --wait that is not a number of seconds is refused before anything is
// read or written (here no status.dat would end the run with 2).
TEST(RunLock, BadWaitIsRefusedFirst) {
  for (const char* bad : {"--wait", "--wait=", "--wait=-1", "--wait=1.5", "--wait=x",
                          "--wait=1000000000", "--wait= 5"}) {
    SCOPED_TRACE(bad);
    fixture::TempDir dir;
    fixture::ChangeDir cd(dir.path());
    platform::HeadlessHost host(false);
    platform::SetHost(&host);
    int status = RunProgram({"-M", bad});
    platform::SetHost(nullptr);
    EXPECT_EQ(status, 1);
    ASSERT_EQ(host.told.size(), 1u);
    // The message gives the word as the option and its value ("--wait=" as "--wait").
    std::string word = std::string(bad) == "--wait=" ? "--wait" : bad;
    EXPECT_EQ(host.told[0].rfind("pelorin: " + word + ": --wait needs", 0), 0u) << host.told[0];
    EXPECT_TRUE(fixture::ListDir(dir.path()).empty());
    EXPECT_FALSE(fixture::Exists(dir / fixture::kRunLockFile));
  }
}

// A list made from the setup screens holds the lock while it and its
// archiver run (a run the archiver starts cannot take it), and lets it go
// when it ends, also when it fails.
TEST(RunLock, ListFromTheScreensHoldsTheLockForItsTime) {
  for (bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "failing" : "made");
    listtest::Site site;
    site.AddArea("One", "ONE").files.resize(1);
    site.config.ArchiveCmd.assign("sh probe.sh %1 %2");
    site.Build();
    if (fails) ::unlink((site.root / "ONE.dir").c_str());
    fixture::WriteFile(site.root / "probe.sh",
                       std::string(PELORIN_BINARY) + " -N --wait=0 2>/dev/null; echo $? >locked\n");
    fixture::ChangeDir cd(site.root.path());
    platform::HeadlessHost host;
    platform::SetHost(&host);
    SetRunDefaults();
    LoadSetup();
    int status = 0;
    try {
      PanelProgress panel;
      MakeList(RequestFromSetup(RowOf(kMasterList)), panel);
    } catch (const ProgramEnd& end) {
      status = end.status;
    }
    ConfigFile.Close();
    platform::SetHost(nullptr);
    EXPECT_EQ(status, fails ? dos::kFileNotFound : 0);
    EXPECT_FALSE(platform::RunLock::Held());
    EXPECT_EQ(site.Read("locked"), fails ? "" : "105\n");
    EXPECT_TRUE(LockFree(site.root.path()));
  }
}

// Esc while a list from the pop-up waits for the lock gives that list up:
// the pop-up is back, without a note, and the session goes on.
TEST(RunLock, EscWhileWaitingGivesTheListUp) {
  using setuptest::kEsc;
  using setuptest::Key;
  using setuptest::kSnap;
  setuptest::Setup setup;
  setup.Build();
  HeldLock held(setup.root.path());
  ASSERT_TRUE(held.Held());
  setuptest::Script keys = {Key('l'), Key('m'), kEsc, kSnap, kEsc, kEsc, Key('n')};
  // The limit only keeps a run that ignored Esc from waiting for ever: it
  // would end the list with a note.
  setuptest::Setup::Ended ended = setup.Run(keys, {"--wait=5"});
  EXPECT_EQ(ended.status, 0);
  EXPECT_TRUE(ended.told.empty());
  ASSERT_EQ(ended.snaps.size(), 1u);
  EXPECT_EQ(ended.snaps[0].Char(44, 15), 0xB0);  // no note below the pop-up
  EXPECT_EQ(ended.snaps[0].Char(45, 8), 'M');    // the pop-up
  EXPECT_FALSE(fixture::Exists(setup.root / "Pelorin.Lst"));
}

// The same while the setup is saved: Esc gives the save up, and the session
// goes on with the setup unsaved.
TEST(RunLock, EscWhileWaitingGivesTheSaveUp) {
  using setuptest::kEsc;
  using setuptest::Key;
  using setuptest::kSnap;
  setuptest::Setup setup;
  setup.Build();
  const std::string before = fixture::ReadFile(setup.root / "PELORIN.CFG");
  HeldLock held(setup.root.path());
  ASSERT_TRUE(held.Held());
  setuptest::Script keys = {Key('a'), setuptest::kSpace, kEsc, kEsc, kEsc, Key('y'), kEsc, kSnap,
                            kEsc,     Key('n')};
  setuptest::Setup::Ended ended = setup.Run(keys, {"--wait=5"});
  EXPECT_EQ(ended.status, 0);
  EXPECT_TRUE(ended.told.empty());
  ASSERT_EQ(ended.snaps.size(), 1u);
  EXPECT_EQ(ended.snaps[0].Char(40, 14), 0xB0);  // the prompt gone, the backdrop back
  EXPECT_EQ(fixture::ReadFile(setup.root / "PELORIN.CFG"), before);
}

}  // namespace
