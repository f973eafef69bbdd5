// Names walked once (and, in a run, each directory once): a directory swapped with a link while
// lists are written never lets one into the link's directory, the files a run reads follow a link
// in a shared sticky directory only as the kernel's rule for such directories allows, and a
// configuration file that is there but cannot be read is told as such.
#include "platform/dos/walk.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

#include "lists_fixture.h"
#include "platform/dos/dosfile.h"
#include "platform/dos/errors.h"
#include "platform/dos/filestamp.h"
#include "syscall_faults.h"

namespace {

namespace fs = std::filesystem;
using fixture::ListDir;
using fixture::ReadFile;
using fixture::WriteFile;

constexpr uid_t kOther = 65534;  // nobody

#ifndef RENAME_EXCHANGE
constexpr unsigned RENAME_EXCHANGE = 1 << 1;
#endif

int Exchange(int dir, const char* a, const char* b) {
  return static_cast<int>(::syscall(SYS_renameat2, dir, a, dir, b, RENAME_EXCHANGE));
}

// F: is a shared sticky directory; its "sub" belongs to another user, who
// keeps exchanging it with a link of theirs to a directory of root's. Every
// list written to F:\sub\Pelorin.Lst meanwhile lands in the real "sub" or is
// refused with 5; root's directory never gets a byte.
TEST(LinkRace, AnExchangedDirectoryNeverTakesTheList) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user's directory and link need root";
  fixture::TempDir top;
  const std::string shared = top / "F", rootOnly = top / "rootonly";
  fs::create_directories(shared + "/sub");
  fs::create_directories(rootOnly);
  WriteFile(rootOnly + "/Pelorin.Lst", "root's own");
  ::chmod(rootOnly.c_str(), 0700);
  ::chmod(shared.c_str(), 01777);
  ASSERT_EQ(::chown((shared + "/sub").c_str(), kOther, kOther), 0);
  fs::create_symlink(rootOnly, shared + "/link");
  ASSERT_EQ(::lchown((shared + "/link").c_str(), kOther, kOther), 0);
  int dir = ::open(shared.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dir, 0);
  if (Exchange(dir, "sub", "link") != 0 || Exchange(dir, "sub", "link") != 0) {
    ::close(dir);
    GTEST_SKIP() << "no RENAME_EXCHANGE here: " << std::strerror(errno);
  }
  ::setenv("PELORIN_DRIVE_F", shared.c_str(), 1);

  std::atomic<bool> writing{true};
  long swaps = 0;
  std::thread racer([&] {
    while (writing && Exchange(dir, "sub", "link") == 0) ++swaps;
  });
  int written = 0, refused = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  for (int i = 0; i < 1000 && std::chrono::steady_clock::now() < deadline; ++i) {
    dos::TextWriter out;
    int r = out.CreateReplacing("F:\\sub\\Pelorin.Lst");
    if (r == 0) r = out.WriteLine("list " + std::to_string(i));
    if (r == 0) r = out.Commit();
    if (r == 0) {
      ++written;
      continue;
    }
    ++refused;
    EXPECT_EQ(r, dos::kAccessDenied) << "write " << i;
  }
  writing = false;
  racer.join();
  ::close(dir);
  ::unsetenv("PELORIN_DRIVE_F");
  SCOPED_TRACE(testing::Message() << swaps << " swaps, " << written << " lists written, " << refused
                                  << " refused");
  EXPECT_GT(swaps, 0);
  EXPECT_EQ(ListDir(rootOnly), std::vector<std::string>{"Pelorin.Lst"});
  EXPECT_EQ(ReadFile(rootOnly + "/Pelorin.Lst"), "root's own");
  std::string sub = fs::is_symlink(shared + "/sub") ? shared + "/link" : shared + "/sub";
  ASSERT_TRUE(fs::is_directory(fs::symlink_status(sub)));
  EXPECT_EQ(ListDir(sub).size(), written > 0 ? 1u : 0u);
  if (written > 0) {
    EXPECT_EQ(ReadFile(sub + "/Pelorin.Lst").rfind("list ", 0), 0u);
  }
}

// Links of this user's, read through: each as the system's own lookup would
// take it, but for a loop, which ends after 40 links as "path not found".
TEST(ReadLinks, OwnLinksAreWalkedToTheirTargets) {
  fixture::TempDir dir;
  fixture::ChangeDir cd(dir.path());
  WriteFile(dir / "real/Notes.Txt", "notes");
  const struct {
    const char* name;
    std::string target;
    const char* dosName;
    int result;
    std::string host;  // what ResolveName gives
  } cases[] = {
      {"rel", "real/Notes.Txt", "REL", 0, "rel"},
      {"abs", dir / "real/Notes.Txt", "abs", 0, "abs"},
      {"via", "real", "VIA\\notes.txt", 0, "via/Notes.Txt"},
      {"up", "real/..", "up\\real\\notes.txt", 0, "up/real/Notes.Txt"},
      {"chain", "rel", "chain", 0, "chain"},
      {"loop", "loop2", "loop", dos::kPathNotFound, "loop"},
      {"loop2", "loop", "loop2", dos::kPathNotFound, "loop2"},
      {"todir", "real", "todir", dos::kAccessDenied, "todir"},
      {"dangling", "real/none.txt", "dangling", dos::kFileNotFound, "dangling"},
  };
  for (const auto& c : cases) fs::create_symlink(c.target, dir / c.name);
  // The same, each name twice, when the walks of a run are remembered.
  for (bool memo : {false, true}) {
    std::optional<dos::WalkMemo> walks;
    if (memo) walks.emplace();
    for (int round = 0; round < 2; ++round)
      for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.dosName << (memo ? ", remembered" : "") << ", round " << round);
        dos::TextReader in;
        EXPECT_EQ(in.Open(c.dosName), c.result);
        std::string line;
        EXPECT_EQ(in.ReadLine(line) ? line : "", c.result == 0 ? "notes" : "");
        int err = -1;
        EXPECT_EQ(dos::ResolveName(c.dosName, err), c.host);
        EXPECT_EQ(err, 0);
      }
  }
}

// Within a run that remembers its walks, a file put in place is seen as the
// new file, and a directory is opened once for all the names read in it.
TEST(WalkMemo, WrittenFilesSeenAnewDirectoriesOpenedOnce) {
  fixture::TempDir dir;
  fixture::ChangeDir cd(dir.path());
  WriteFile(dir / "DATA/LIST.TXT", "old");
  WriteFile(dir / "DATA/OTHER.TXT", "other");
  dos::WalkMemo walks;
  int err = 0;
  dos::FileIdentity before = dos::IdentityOf("DATA\\LIST.TXT", err);
  ASSERT_TRUE(before.exists);
  dos::TextWriter out;
  ASSERT_EQ(out.CreateReplacing("DATA\\LIST.TXT"), 0);
  ASSERT_EQ(out.WriteLine("new"), 0);
  ASSERT_EQ(out.Commit(), 0);
  dos::FileIdentity after = dos::IdentityOf("DATA\\LIST.TXT", err);
  EXPECT_TRUE(after.exists);
  EXPECT_FALSE(dos::SameFile(before, after));
  EXPECT_EQ(dos::StampOf("DATA\\LIST.TXT").size, 5u);
  std::vector<std::string> calls;
  {
    faults::Injector counting;
    faults::Now().names = &calls;
    for (int round = 0; round < 2; ++round) {
      dos::TextReader in;
      EXPECT_EQ(in.Open("DATA\\OTHER.TXT"), 0);
      EXPECT_EQ(dos::IdentityOf("DATA\\OTHER.TXT", err).size, 5u);
    }
    faults::Now().names = nullptr;
  }
  // DATA once for the file read (its identity's walks have it already from
  // the walks above: their rule for links is another), and the file itself
  // once for each read.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "openat"), 1 + 2);
}

// A BBS in one directory (data files, headers, configuration), with a
// Master header whose text shows whether it was copied.
struct ReadSite : listtest::Site {
  ReadSite() {
    config.MasterHeader.assign("Master.Hdr");
    AddArea("One", "ONE").files.resize(1);
    Build();
    WriteFile(root / "Master.Hdr", "The header\r\n");
  }
  // Puts name aside in kept/ and a link of another user's to it in its place.
  void PlantLink(const std::string& name) {
    fs::create_directories(root / "kept");
    fs::rename(root / name, root / ("kept/" + name));
    fs::create_symlink("kept/" + name, root / name);
    ASSERT_EQ(::lchown((root / name).c_str(), kOther, kOther), 0);
  }
};

TEST(ReadLinks, FollowedInASharedDirectoryOnlyAsTheKernelWould) {
  if (::geteuid() != 0) GTEST_SKIP() << "links of another user need root";
  const struct {
    const char* what;
    mode_t mode;
    uid_t owner;  // of the directory
    bool followed;
  } places[] = {
      {"another user's link in a shared sticky directory", 01777, 0, false},
      {"the link of the sticky directory's owner", 01777, kOther, true},
      {"another user's link in a plain directory", 0755, 0, true},
  };
  const struct {
    const char* name;
    int status;        // of a batch run that refuses it (-1: not 0)
    std::string told;  // the last line it tells, in part
  } files[] = {
      {"Master.Hdr", -1, ""},
      {"status.dat", 5, "Error, file: status.dat"},
      {"uploads.dat", 5, "file: uploads.dat"},
      {"ONE.dir", 5, "Runtime error 5 (File access denied), file: ONE.dir"},
      {"PELORIN.CFG", 1, "configuration file PELORIN.CFG cannot be read (access denied)"},
  };
  for (const auto& place : places) {
    for (const auto& file : files) {
      SCOPED_TRACE(testing::Message() << file.name << ", " << place.what);
      ReadSite site;
      site.PlantLink(file.name);
      ASSERT_EQ(::chown(site.root.path().c_str(), place.owner, place.owner), 0);
      ::chmod(site.root.path().c_str(), place.mode);
      {
        fixture::ChangeDir cd(site.root.path());
        dos::RecordFile read(1);
        EXPECT_EQ(read.OpenRead(file.name), place.followed ? 0 : dos::kAccessDenied);
      }
      // Root's rule for links is tested: the run keeps root in a home of
      // another user's too.
      listtest::Ended ended = site.Batch({"-M", "--keep-root"});
      bool listed = fixture::Exists(site.root / "Pelorin.Lst");
      std::string list = listed ? site.Read("Pelorin.Lst") : "";
      if (place.followed) {
        EXPECT_EQ(ended.status, 0);
        EXPECT_NE(list.find("The header"), std::string::npos);
        continue;
      }
      EXPECT_EQ(list.find("The header"), std::string::npos);
      if (file.status < 0) {
        EXPECT_NE(ended.status, 0);
        continue;
      }
      EXPECT_EQ(ended.status, file.status);
      ASSERT_FALSE(ended.told.empty());
      EXPECT_NE(ended.told.back().find(file.told), std::string::npos) << ended.told.back();
    }
  }
}

// The configuration file there but of mode 000, for a batch run as another
// user than root (who reads everything): told as unreadable, not as missing.
TEST(ConfigurationFile, ThereButUnreadableIsToldSo) {
  if (::geteuid() != 0) GTEST_SKIP() << "a run as another user needs root";
  ReadSite site;
  ::chmod(site.root.path().c_str(), 0755);
  ::chmod((site.root / "PELORIN.CFG").c_str(), 0);
  int err[2];
  ASSERT_EQ(::pipe(err), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(err[1], 2);
    if (::chdir(site.root.path().c_str()) != 0 || ::setgroups(0, nullptr) != 0 ||
        ::setgid(kOther) != 0 || ::setuid(kOther) != 0)
      ::_exit(120);
    ::execl(PELORIN_BINARY, PELORIN_BINARY, "-M", static_cast<char*>(nullptr));
    ::_exit(121);
  }
  ::close(err[1]);
  std::string said;
  char buffer[512];
  for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
  ::close(err[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << said;
  EXPECT_NE(
      said.find("no batch run: configuration file PELORIN.CFG cannot be read (access denied)"),
      std::string::npos)
      << said;
  EXPECT_FALSE(fixture::Exists(site.root / "Pelorin.Lst"));
}

}  // namespace
