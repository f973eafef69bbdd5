// What keeps a run from harming the files around it: a list never takes the
// place of a file the run reads, symbolic links are followed only when they
// belong to the user or to root, temporary files of killed runs go, a failed
// archiver is told and gives its own exit status, an archiver cannot wait for
// the terminal, and a terminal that cannot place the cursor counts as none.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "lists_fixture.h"
#include "platform/dos/dosfile.h"
#include "platform/dos/errors.h"
#include "platform/sys/env.h"
#include "program.h"
#include "run/run.h"
#include "screen/strings.h"
#include "syscall_faults.h"

namespace {

namespace fs = std::filesystem;
using fixture::ListDir;
using fixture::ReadFile;
using fixture::WriteFile;

// A BBS with a selected and an unselected area, both headers and data in the
// home directory.
struct SmallSite : listtest::Site {
  SmallSite() {
    config.MasterHeader.assign("Master.Hdr");
    config.RecentHeader.assign("New.Hdr");
    AddArea("One", "ONE").files.resize(2);
    AddArea("Two", "TWO").files.resize(1);
  }
  void Finish() {
    Build();
    WriteFile(root / "Master.Hdr", "All files\r\n");
    WriteFile(root / "New.Hdr", "New files\r\n");
  }
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const std::string& name : ListDir(root.path()))
      if (fs::is_regular_file(root / name)) files[name] = Read(name);
    return files;
  }
};

// A fresh dead process id: a child that has ended and been waited for.
pid_t DeadPid() {
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return pid;
}

TEST(ListTargets, ANameOfAFileTheRunReadsIsRefused) {
  struct Case {
    const char* what;
    std::string master, recent;  // the list names
    std::vector<std::string> params;
    std::string refused;      // the name the error names; "" for a run that goes well
    std::string readAs = "";  // the name of the file read, where the line gives it
  } cases[] = {
      {"area file", "uploads.dat", "Pelorin.New", {"-M"}, "uploads.dat"},
      {"area file in other letters", "UPLOADS.DAT", "Pelorin.New", {"-M"}, "UPLOADS.DAT"},
      {"area file by another path",
       ".\\uploads.dat",
       "Pelorin.New",
       {"-M"},
       ".\\uploads.dat",
       "uploads.dat"},
      {"status.dat", "status.dat", "Pelorin.New", {"-M"}, "status.dat"},
      {"a selected area's .dir", "ONE.dir", "Pelorin.New", {"-M"}, "ONE.dir"},
      {"an area's .dir that is not selected", "TWO.dir", "Pelorin.New", {"-M"}, "TWO.dir"},
      {"the list's header", "Master.Hdr", "Pelorin.New", {"-M"}, "Master.Hdr"},
      {"the other list's header", "New.Hdr", "Pelorin.New", {"-M"}, "New.Hdr"},
      {"the configuration file", "PELORIN.CFG", "Pelorin.New", {"-M"}, "PELORIN.CFG"},
      {"a link to the area file", "link.lst", "Pelorin.New", {"-M"}, "link.lst", "uploads.dat"},
      {"a header yet to be written", "missing.hdr", "Pelorin.New", {"-M"}, "missing.hdr"},
      {"the Recent list after a Master list",
       "Pelorin.Lst",
       "status.dat",
       {"-M", "-N"},
       "status.dat"},
      {"names of the program's own", "Pelorin.Lst", "Pelorin.New", {"-M", "-N"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SmallSite site;
    site.config.MasterFile.assign(c.master);
    site.config.RecentFile.assign(c.recent);
    site.config.AreaFlags[1] = 0;  // area Two
    if (c.master == "missing.hdr") site.config.MasterHeader.assign("Missing.Hdr");
    site.Finish();
    fs::create_symlink("uploads.dat", site.root / "link.lst");
    auto before = site.Files();
    listtest::Ended ended = site.Batch(c.params);
    auto after = site.Files();
    if (c.refused.empty()) {
      EXPECT_EQ(ended.status, 0);
      EXPECT_EQ(after.size(), before.size() + 2);
      continue;
    }
    EXPECT_EQ(ended.status, dos::kAccessDenied);
    ASSERT_FALSE(ended.told.empty());
    // The line before the report says that the refusal is the program's.
    std::string why = c.refused + " is a file this run reads";
    if (!c.readAs.empty()) why += " (" + c.readAs + ")";
    EXPECT_EQ(ended.told.back(),
              why + "\nRuntime error 5 (File access denied), file: " + c.refused);
    // Nothing replaced, nothing made: the Recent list is checked before the
    // Master list is written.
    EXPECT_EQ(after, before);
  }
}

// The setup saved under the name of one of the BBS's files (-C): refused,
// the BBS file as it was.
TEST(ListTargets, ASaveOverABbsFileIsRefused) {
  for (const char* name : {"uploads.dat", "status.dat", "one.dir"}) {
    SCOPED_TRACE(name);
    SmallSite site;
    site.Finish();
    auto before = site.Files();
    fixture::ChangeDir cd(site.root.path());
    fixture::ProgramRun run =
        fixture::RunHeadless({std::string("-C") + name}, listtest::kMonday4March1991,
                             {platform::CharKey('\x1B'), platform::CharKey('y')});
    EXPECT_EQ(run.status, dos::kAccessDenied);
    ASSERT_EQ(run.told.size(), 1u);
    EXPECT_EQ(run.told[0], UpperCase(name) + " is a file this run reads\n" +
                               "Runtime error 5 (File access denied), file: " + UpperCase(name));
    EXPECT_EQ(site.Files(), before);
  }
}

struct Link {
  std::string name, target;
  bool foreign = false;  // belongs to another user
};

// Links to a list, to a directory of lists and to nothing, owned by this
// user or by another; each replacing create through them.
TEST(SymbolicLinks, FollowedOnlyWhenTheyBelongToTheUserOrRoot) {
  const bool root = ::geteuid() == 0;  // only root can give a link to another user
  struct Case {
    const char* what;
    Link link;
    std::string dosName;
    int result;
    std::string written;  // the file that gets the new text
    bool configuration;   // RecordFile rather than TextWriter
  } cases[] = {
      {"own link to a list", {"my.lst", "web/real.lst"}, "MY.LST", 0, "web/real.lst", false},
      {"own link to a directory", {"mine", "web"}, "mine\\real.lst", 0, "web/real.lst", false},
      {"own link to a new file",
       {"new.lst", "web/fresh.lst"},
       "new.lst",
       0,
       "web/fresh.lst",
       false},
      {"own link, configuration", {"my.cfg", "web/real.lst"}, "my.cfg", 0, "web/real.lst", true},
      {"foreign link to a list", {"their.lst", "web/real.lst", true}, "their.lst", 5, "", false},
      {"foreign link to a directory", {"theirs", "web", true}, "theirs\\real.lst", 5, "", false},
      {"foreign link, configuration",
       {"their.cfg", "web/real.lst", true},
       "their.cfg",
       5,
       "",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.link.foreign && !root) continue;
    fixture::TempDir dir;
    fixture::ChangeDir cd(dir.path());
    WriteFile(dir / "web/real.lst", "old");
    fs::create_symlink(c.link.target, dir / c.link.name);
    if (c.link.foreign) {
      ASSERT_EQ(::lchown((dir / c.link.name).c_str(), 4242, 4242), 0);
    }
    int result = 0;
    if (c.configuration) {
      dos::RecordFile out(3);
      result = out.CreateReplacing(c.dosName);
      if (result == 0) out.Write("new");
      if (result == 0) result = out.Commit();
    } else {
      dos::TextWriter out;
      result = out.CreateReplacing(c.dosName);
      if (result == 0) out.Write("new");
      if (result == 0) result = out.Commit();
    }
    EXPECT_EQ(result, c.result);
    EXPECT_TRUE(fs::is_symlink(dir / c.link.name));
    for (const std::string& file : {std::string("web/real.lst"), std::string("web/fresh.lst")}) {
      std::string want = file == c.written ? "new" : file == "web/real.lst" ? "old" : "";
      EXPECT_EQ(fixture::Exists(dir / file) ? ReadFile(dir / file) : "", want) << file;
    }
    EXPECT_EQ(ListDir(dir / "web").size(), c.written == "web/fresh.lst" ? 2u : 1u);
  }
  // A list named through a foreign link ends the run with 5, naming the list.
  if (!root) GTEST_SKIP() << "links of another user need root";
  SmallSite site;
  site.config.MasterFile.assign("their.lst");
  site.Finish();
  WriteFile(site.root / "elsewhere/file", "precious");
  fs::create_symlink("elsewhere/file", site.root / "their.lst");
  ASSERT_EQ(::lchown((site.root / "their.lst").c_str(), 4242, 4242), 0);
  listtest::Ended ended = site.Batch({"-M"});
  EXPECT_EQ(ended.status, 5);
  EXPECT_EQ(ended.told.back(), "Runtime error 5 (File access denied), file: their.lst");
  EXPECT_EQ(site.Read("elsewhere/file"), "precious");
}

// Where the file system has no unnamed files, the new file is named after
// the process; leftovers of processes that are gone are removed before a
// list of the same name is written, and nothing else is.
TEST(Replacement, TemporaryNamesAndLeftovers) {
  for (bool named : {false, true}) {
    SCOPED_TRACE(named ? "named" : "unnamed");
    fixture::TempDir dir;
    fixture::ChangeDir cd(dir.path());
    const std::string dead = std::to_string(DeadPid());
    const std::string live = std::to_string(::getppid());
    struct Leftover {
      std::string name;
      bool removed;
    } leftovers[] = {
        {".Pelorin.Lst.pelorin-" + dead + "-1.tmp", true},
        {".Pelorin.Lst.pelorin-" + dead + "-17.tmp", true},
        {".Pelorin.Lst." + dead + "-2.tmp", true},  // as earlier versions named it
        {".Pelorin.Lst.pelorin-" + live + "-1.tmp", false},
        {".Other.Lst.pelorin-" + dead + "-1.tmp", false},
        {".Pelorin.Lst.pelorin-" + dead + ".tmp", false},
        {".Pelorin.Lst.pelorin-x" + dead + "-1.tmp", false},
        {"Pelorin.Lst.pelorin-" + dead + "-1.tmp", false},
    };
    for (const Leftover& l : leftovers) WriteFile(dir / l.name, "left");
    fs::create_directory(dir / (".Pelorin.Lst.pelorin-" + dead + "-3.tmp"));
    WriteFile(dir / "Pelorin.Lst", "old");
    ::chmod((dir / "Pelorin.Lst").c_str(), 0640);

    faults::Injector injector(0, 0, false, named);
    {
      dos::TextWriter out;
      ASSERT_EQ(out.CreateReplacing("pelorin.lst"), 0);
      out.Write("new list");
      std::vector<std::string> names = ListDir(dir.path());
      std::string mine = ".Pelorin.Lst.pelorin-" + std::to_string(::getpid()) + "-1.tmp";
      bool visible = named || !faults::UnnamedFilesWork(dir.path());
      EXPECT_EQ(std::count(names.begin(), names.end(), mine), visible ? 1 : 0);
      ASSERT_EQ(out.Commit(), 0);
    }
    for (const Leftover& l : leftovers)
      EXPECT_EQ(fixture::Exists(dir / l.name), !l.removed) << l.name;
    EXPECT_TRUE(fs::is_directory(dir / (".Pelorin.Lst.pelorin-" + dead + "-3.tmp")));
    EXPECT_EQ(ReadFile(dir / "Pelorin.Lst"), "new list");
    struct stat st {};
    ::stat((dir / "Pelorin.Lst").c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Dropped uncommitted: nothing of it stays.
    std::vector<std::string> before = ListDir(dir.path());
    {
      dos::TextWriter out;
      ASSERT_EQ(out.CreateReplacing("Pelorin.Lst"), 0);
      out.Write("never");
    }
    EXPECT_EQ(ListDir(dir.path()), before);
    EXPECT_EQ(ReadFile(dir / "Pelorin.Lst"), "new list");
  }
}

TEST(Archiver, FailureIsToldAndGivesItsOwnStatus) {
  struct Case {
    const char* what;
    std::string command;
    std::string comspec;     // "" = unset
    std::string recentFile;  // "" = the default
    int status;
    std::vector<std::string> told;
  } cases[] = {
      {"success", "true %1 %2", "", "", 0, {}},
      {"non-zero exit",
       "false %1 %2",
       "",
       "",
       kArchiverFailedStatus,
       {"Archiver ended with status 1: false Pelorin.Zip Pelorin.Lst",
        "Archiver ended with status 1: false New.Zip Pelorin.New"}},
      {"missing program",
       "nosuchpack -a %1 %2",
       "",
       "",
       kArchiverFailedStatus,
       {"Archiver ended with status 127: nosuchpack -a Pelorin.Zip Pelorin.Lst",
        "Archiver ended with status 127: nosuchpack -a New.Zip Pelorin.New"}},
      {"killed by a signal",
       "kill -9 $$ %1 %2",
       "",
       "",
       kArchiverFailedStatus,
       {"Archiver ended with status 137: kill -9 $$ Pelorin.Zip Pelorin.Lst",
        "Archiver ended with status 137: kill -9 $$ New.Zip Pelorin.New"}},
      {"control bytes in the command",
       "pack\x1b[2J %1 %2",
       "",
       "",
       kArchiverFailedStatus,
       {"Archiver ended with status 127: pack\\x1B[2J Pelorin.Zip Pelorin.Lst",
        "Archiver ended with status 127: pack\\x1B[2J New.Zip Pelorin.New"}},
      {"no interpreter",
       "true %1 %2",
       "/nonexistent/shell",
       "",
       kArchiverFailedStatus,
       {"Archiver ended with status 127: true Pelorin.Zip Pelorin.Lst",
        "Archiver ended with status 127: true New.Zip Pelorin.New"}},
      {"a later error gives its own number: the area file gone before the Recent list",
       "rm uploads.dat; false %1 %2",
       "",
       "",
       dos::kFileNotFound,
       {"Archiver ended with status 1: rm uploads.dat; false Pelorin.Zip Pelorin.Lst",
        "Error, file: uploads.dat\nFile not found"}},
  };
  std::string saved = dos::GetEnv("COMSPEC");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SmallSite site;
    site.config.ArchiveCmd.assign(c.command);
    if (!c.recentFile.empty()) site.config.RecentFile.assign(c.recentFile);
    site.Finish();
    if (c.comspec.empty())
      ::unsetenv("COMSPEC");
    else
      ::setenv("COMSPEC", c.comspec.c_str(), 1);
    // The archiver's own complaints go to stderr, here to /dev/null.
    int err = ::dup(2), null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    listtest::Ended ended = site.Batch({"-M", "-N"});
    ::dup2(err, 2);
    ::close(err);
    ::close(null);
    EXPECT_EQ(ended.status, c.status);
    EXPECT_EQ(ended.told, c.told);
    // The run went on: both lists were made, but for one that stopped.
    EXPECT_TRUE(fixture::Exists(site.root / "Pelorin.Lst"));
    EXPECT_EQ(fixture::Exists(site.root / "Pelorin.New"),
              c.recentFile.empty() && c.status != dos::kFileNotFound);
  }
  if (saved.empty())
    ::unsetenv("COMSPEC");
  else
    ::setenv("COMSPEC", saved.c_str(), 1);
}

// The real program on a terminal of the given type (a pseudo-terminal for
// standard input and output, standard error to a pipe).
struct TtyRun {
  int status = -1;
  std::string err;
};

TtyRun RunOnTerminal(const std::string& dir, const std::string& term,
                     const std::vector<std::string>& params) {
  TtyRun run;
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return run;
  std::string slave = ::ptsname(master);
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return run;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    int tty = ::open(slave.c_str(), O_RDWR);
    ::dup2(tty, 0);
    ::dup2(tty, 1);
    ::dup2(pipeFds[1], 2);
    ::close(master);
    ::close(pipeFds[0]);
    if (::chdir(dir.c_str()) != 0) ::_exit(120);
    ::setenv("TERM", term.c_str(), 1);
    std::vector<char*> argv = {const_cast<char*>(PELORIN_BINARY)};
    for (const std::string& p : params) argv.push_back(const_cast<char*>(p.c_str()));
    argv.push_back(nullptr);
    ::execv(PELORIN_BINARY, argv.data());
    ::_exit(121);
  }
  ::close(pipeFds[1]);
  // The pane's output is drained so that the program never waits on it; a
  // program that waits for keys after all is ended after ten seconds.
  ::fcntl(master, F_SETFL, O_NONBLOCK);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int wstatus = 0;
  char buffer[4096];
  while (::waitpid(pid, &wstatus, WNOHANG) == 0) {
    while (::read(master, buffer, sizeof buffer) > 0) {
    }
    if (std::chrono::steady_clock::now() > deadline) ::kill(pid, SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ssize_t n;
  while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) run.err.append(buffer, n);
  ::close(pipeFds[0]);
  ::close(master);
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  return run;
}

TEST(TerminalRefusal, NoCursorAddressingIsNoTerminal) {
  struct Case {
    const char* term;
    std::vector<std::string> params;
    int status;
    std::vector<std::string> said;  // parts of stderr
  } cases[] = {
      {"dumb",
       {},
       1,
       {"the terminal type 'dumb' cannot place the cursor", "the setup screens need a terminal"}},
      {"dumb", {"-M", "-N"}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.term << " with " << c.params.size() << " options");
    SmallSite site;
    site.Finish();
    TtyRun run = RunOnTerminal(site.root.path(), c.term, c.params);
    EXPECT_EQ(run.status, c.status) << run.err;
    for (const std::string& part : c.said)
      EXPECT_NE(run.err.find(part), std::string::npos) << run.err;
    EXPECT_EQ(fixture::Exists(site.root / "Pelorin.Lst"), c.status == 0);
  }
}

// A batch run from a terminal whose archiver asks the terminal for a key:
// the archiver has no controlling terminal, so its read of /dev/tty fails at
// once instead of stopping it for ever; a failed archiver, and nothing of it
// is left running.
TEST(TerminalRefusal, ArchiverCannotWaitForTheTerminal) {
  SmallSite site;
  site.config.ArchiveCmd.assign("sh ask.sh %1 %2");
  site.Finish();
  WriteFile(site.root / "ask.sh",
            "cut -d' ' -f5 /proc/$$/stat >group.txt\n"
            "cat /dev/tty\n");
  TtyRun run = RunOnTerminal(site.root.path(), "xterm", {"-M"});
  EXPECT_EQ(run.status, kArchiverFailedStatus) << run.err;
  EXPECT_NE(run.err.find("Archiver ended with status 1: sh ask.sh Pelorin.Zip Pelorin.Lst"),
            std::string::npos)
      << run.err;
  pid_t group = static_cast<pid_t>(std::atol(ReadFile(site.root / "group.txt").c_str()));
  ASSERT_GT(group, 0);
  errno = 0;
  EXPECT_EQ(::kill(-group, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

}  // namespace
