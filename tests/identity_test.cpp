// Who a run is: root in a BBS home of another user's runs as that user (so
// a link that user planted cannot make root publish a root-only file),
// unless --keep-root; each step of the switch is checked; and a file that a
// run replaces stays another user's only in a root run that keeps root.
// Every switch of identity happens in a child process, never in the tests'.
#include "platform/dos/identity.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lists_fixture.h"
#include "platform/dos/errors.h"
#include "platform/sys/syscalls.h"
#include "program_child.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

struct stat StatOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st;
}

// The header hdr\Master.Hdr lies in a directory of the other user's, a link
// there to a file only root may read.
struct PlantedSite : listtest::Site {
  fixture::TempDir secretDir;
  explicit PlantedSite(uid_t homeOwner) {
    config.MasterHeader.assign("hdr\\Master.Hdr");
    AddArea("One", "ONE").files.resize(1);
    Build();
    std::string secret = secretDir / "secret";
    fixture::WriteFile(secret, "root's secret\r\n");
    ::chmod(secret.c_str(), 0600);
    ::chmod(secretDir.path().c_str(), 0755);
    fs::create_directory(root / "hdr");
    fs::create_symlink(secret, root / "hdr/Master.Hdr");
    EXPECT_EQ(::lchown((root / "hdr/Master.Hdr").c_str(), kNobody, kNobody), 0);
    EXPECT_EQ(::chown((root / "hdr").c_str(), kNobody, kNobody), 0);
    EXPECT_EQ(::chown(root.path().c_str(), homeOwner, homeOwner), 0);
  }
};

TEST(RootRun, RunsAsTheHomesOwnerUnlessKeptRoot) {
  if (::geteuid() != 0) GTEST_SKIP() << "a run as root is needed";
  const struct {
    const char* what;
    uid_t homeOwner;
    std::vector<std::string> params;
    int status;
    bool secretListed;
    uid_t listOwner;
    std::string err;
  } cases[] = {
      {"a home of another user's",
       kNobody,
       {"-M"},
       kNoticeStatus,
       false,
       kNobody,
       "Header file hdr\\Master.Hdr cannot be read: access denied; the list has no header\n"},
      {"a home of root's", 0, {"-M"}, 0, true, 0, ""},
      {"--keep-root", kNobody, {"-M", "--keep-root"}, 0, true, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlantedSite site(c.homeOwner);
    fixture::TempDir logs;
    childtest::ProgramChild run(site.root.path(), c.params, logs / "err");
    EXPECT_EQ(run.Wait(), c.status);
    EXPECT_EQ(fixture::ReadFile(logs / "err"), c.err);
    std::string list = site.Read("Pelorin.Lst");
    EXPECT_EQ(list.find("root's secret") != std::string::npos, c.secretListed);
    EXPECT_EQ(StatOf(site.root / "Pelorin.Lst").st_uid, c.listOwner);
  }
  // A directory of root's refuses the home owner's run, which says who it is.
  PlantedSite site(kNobody);
  fixture::TempDir www;
  ASSERT_EQ(::chmod(www.path().c_str(), 0755), 0);
  fixture::TempDir logs;
  childtest::ProgramChild run(site.root.path(), {"-M", "--html=" + www / "files.html"},
                              logs / "err");
  EXPECT_EQ(run.Wait(), 5);
  const std::string err = fixture::ReadFile(logs / "err");
  const std::string taken =
      "pelorin: this run is user 65534, the owner of the BBS home, not root (--keep-root keeps "
      "root)\n";
  EXPECT_TRUE(err.size() > taken.size() &&
              err.compare(err.size() - taken.size(), taken.size(), taken) == 0)
      << err;
}

// The switch made in a child, with calls of the table put in: the child's
// identity afterwards (uid, gid, number of supplementary groups) or the
// line of the refusal, and its status.
struct Switched {
  int status = -1;
  std::string said;
};

int NoEntry(uid_t, passwd*, char*, std::size_t, passwd** found) {
  *found = nullptr;
  return 0;
}
int Refused(std::size_t, const gid_t*) {
  errno = EPERM;
  return -1;
}
int RefusedUid(uid_t, uid_t, uid_t) {
  errno = EAGAIN;
  return -1;
}

Switched SwitchInChild(const std::string& home, void (*calls)()) {
  int out[2];
  if (::pipe(out) != 0) return {};
  pid_t child = ::fork();
  if (child == 0) {
    ::close(out[0]);
    std::string said;
    int status = 0;
    if (::chdir(home.c_str()) != 0) ::_exit(120);
    if (calls) calls();
    try {
      platform::TakeHomeOwner(false);
      said = std::to_string(::geteuid()) + " " + std::to_string(::getegid()) + " " +
             std::to_string(::getgroups(0, nullptr));
    } catch (const ProgramEnd& end) {
      said = end.message;
      status = end.status;
    }
    (void)!::write(out[1], said.data(), said.size());
    ::_exit(status);
  }
  ::close(out[1]);
  Switched s;
  char buffer[1024];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) s.said.append(buffer, n);
  ::close(out[0]);
  int wstatus = 0;
  ::waitpid(child, &wstatus, 0);
  s.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  return s;
}

TEST(RootRun, EachStepOfTheSwitchIsChecked) {
  if (::geteuid() != 0) GTEST_SKIP() << "a run as root is needed";
  fixture::TempDir home;
  ASSERT_EQ(::chown(home.path().c_str(), kNobody, kNobody), 0);
  const std::string refused = "pelorin: cannot run as user 65534, the owner of the BBS home: ";
  const struct {
    const char* what;
    void (*calls)();
    int status;
    std::string said;
  } cases[] = {
      {"no password entry: no groups", [] { sys::SetCall("getpwuid_r", NoEntry); }, 0,
       "65534 65534 0"},
      {"setgroups refused",
       [] {
         sys::SetCall("getpwuid_r", NoEntry);
         sys::SetCall("setgroups", Refused);
       },
       5,
       refused + "setgroups failed (Operation not permitted); nothing read (--keep-root runs "
                 "as root)"},
      {"setresuid refused", [] { sys::SetCall("setresuid", RefusedUid); }, 5,
       refused + "setresuid failed (Resource temporarily unavailable); nothing read "
                 "(--keep-root runs as root)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Switched s = SwitchInChild(home.path(), c.calls);
    EXPECT_EQ(s.status, c.status);
    EXPECT_EQ(s.said, c.said);
  }
  // With the password database's answer the user's own groups come, which
  // hold the home's group.
  Switched real = SwitchInChild(home.path(), nullptr);
  EXPECT_EQ(real.status, 0);
  EXPECT_EQ(real.said.rfind("65534 65534 ", 0), 0u) << real.said;
}

// A list replaced: the old one's owner is kept only when it is the run's
// user (or in a root run that keeps root); otherwise the new one is the run
// user's without write for group and others. No setuid, setgid or sticky
// bit is carried over. Each change is told on stderr.
TEST(ReplacedFiles, OwnerAndModeRule) {
  const uid_t me = ::geteuid();
  const struct {
    const char* what;
    uid_t owner;
    mode_t mode;
    std::vector<std::string> params;
    uid_t newOwner;
    mode_t newMode;
    std::string err;
  } cases[] = {
      {"the run user's, with the setuid bit",
       me,
       04664,
       {"-M"},
       me,
       0664,
       "pelorin: Pelorin.Lst had a setuid, setgid or sticky bit: the new one has none\n"},
      {"another user's",
       kNobody,
       0666,
       {"-M"},
       me,
       0644,
       "pelorin: Pelorin.Lst belonged to user 65534: the new one is this run's user's, without "
       "write for group and others\n"},
      {"another user's, root keeping root",
       kNobody,
       0666,
       {"-M", "--keep-root"},
       kNobody,
       0666,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.owner != me && me != 0) {
      std::cout << "[  SKIPPED ] " << c.what << ": a file of another user needs root\n";
      continue;
    }
    listtest::Site site;
    site.AddArea("One", "ONE").files.resize(1);
    site.Build();
    const std::string list = site.root / "Pelorin.Lst";
    fixture::WriteFile(list, "old list\r\n");
    ASSERT_EQ(::chown(list.c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(::chmod(list.c_str(), c.mode), 0);
    fixture::TempDir logs;
    childtest::ProgramChild run(site.root.path(), c.params, logs / "err");
    EXPECT_EQ(run.Wait(), 0);
    EXPECT_EQ(fixture::ReadFile(logs / "err"), c.err);
    struct stat st = StatOf(list);
    EXPECT_EQ(st.st_uid, c.newOwner);
    EXPECT_EQ(st.st_mode & 07777, c.newMode);
    EXPECT_NE(site.Read("Pelorin.Lst"), "old list\r\n");
  }
}

}  // namespace
