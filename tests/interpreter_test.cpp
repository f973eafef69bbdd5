/*
 * Checks how a command line is handed to the interpreter, what the child inherits and where its
 * output goes. Each test goes to a temporary directory, runs a command there and then reads the
 * files it left, along with what the counting host recorded. COMSPEC and the installed host belong
 * to the whole process, so the fixture sets them up before each test and puts them back
 * afterwards.
 */
#include "platform/sys/interpreter.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bbsfixture.h"
#include "platform/sys/childerrors.h"
#include "platform/sys/host.h"

namespace {

using fixture::ChangeDir;
using fixture::Exists;
using fixture::ReadFile;
using fixture::TempDir;
using fixture::WriteFile;

struct CountingHost : platform::Host {
  bool Interactive() const override { return interactive; }
  uint16_t WaitKey() override { return 0; }
  bool KeyWaiting() override { return false; }
  void ScreenChanged(bool) override {}
  platform::Date Today() override { return {}; }
  void BeforeChild() override { ++before; }
  void AfterChild() override {
    ++after;
    childrenDone = before;
  }
  void TellUser(const std::string& line) override { told.push_back(line); }
  void Restore() override {}
  int before = 0, after = 0, childrenDone = 0;
  bool interactive = false;
  std::vector<std::string> told;
};

class DosCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* comspec = std::getenv("COMSPEC");
    // Copied before unsetenv, which may invalidate the pointer. The flag tells a variable that was
    // set but empty from one that was not set.
    if (comspec) saved_ = comspec, hadComspec_ = true;
    ::unsetenv("COMSPEC");
    platform::SetHost(&host);
  }
  void TearDown() override {
    // The host is a member of the fixture, so the pointer to it must be gone before the fixture is
    // destroyed.
    platform::SetHost(nullptr);
    if (hadComspec_)
      ::setenv("COMSPEC", saved_.c_str(), 1);
    else
      ::unsetenv("COMSPEC");
  }
  CountingHost host;
  TempDir dir;
  std::string saved_;
  bool hadComspec_ = false;
};

TEST_F(DosCommand, RunsThroughShellWithOutputDiscarded) {
  ChangeDir here(dir.path());
  // The shell takes redirections from left to right: out.txt is created empty, then the appended
  // one takes the output of echo.
  dos::RunCommandInterpreter("touch made; echo hi >out.txt");
  EXPECT_TRUE(Exists("made"));
  EXPECT_EQ(ReadFile("out.txt"), "");  // the appended >/dev/null wins
  EXPECT_EQ(host.before, 1);
  EXPECT_EQ(host.after, 1);
}

TEST_F(DosCommand, ComspecNamesTheInterpreter) {
  ChangeDir here(dir.path());
  // Prints each argument on a line of its own, so the two lines expected below prove that the
  // whole command arrives as one argument after /c.
  WriteFile("interp.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" > args.txt\n");
  ::chmod("interp.sh", 0755);
  ::setenv("COMSPEC", (dir.path() + "/interp.sh").c_str(), 1);
  dos::RunCommandInterpreter("PACK -a list.zip list.lst");
  EXPECT_EQ(ReadFile("args.txt"), "/c\nPACK -a list.zip list.lst >nul\n");

  ::setenv("COMSPEC", (dir.path() + "/missing").c_str(), 1);
  dos::RunCommandInterpreter("true");  // fails to start: nothing happens
  // One call for each run: the host hears of the end even when the interpreter could not be
  // started.
  EXPECT_EQ(host.after, 2);
}

TEST_F(DosCommand, ChildStartsWithDefaultSignals) {
  ChangeDir here(dir.path());
  struct sigaction ignore {
  }, old{};
  // An ignored signal stays ignored across exec, unlike a handled one, so the child has to reset
  // it explicitly.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGUSR1, &ignore, &old);
  // The braces make the appended redirection apply to the whole group, so the inner >ign.txt keeps
  // its output.
  dos::RunCommandInterpreter("{ grep SigIgn /proc/$$/status >ign.txt; }");
  ::sigaction(SIGUSR1, &old, nullptr);
  std::string line = ReadFile("ign.txt");
  ASSERT_EQ(line.rfind("SigIgn:", 0), 0u) << line;
  // The mask is hexadecimal, with signal n at bit n-1: were SIGUSR1 10, bit 9 (0x200) would have
  // to be clear.
  unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
  EXPECT_EQ(mask & (1ull << (SIGUSR1 - 1)), 0u);
}

// The child is in a session and process group of its own (its shell's
// pid), away from the terminal's, and reads nothing of the terminal.
TEST_F(DosCommand, ChildRunsInAGroupOfItsOwnWithoutInput) {
  ChangeDir here(dir.path());
  // Fields 5 and 6 of the stat line are the process group and the session. Counting by spaces
  // works as long as the shell's name has none.
  dos::RunCommandInterpreter(
      "{ echo $$ >pid.txt; cut -d' ' -f5 /proc/$$/stat >group.txt; cut -d' ' -f6 /proc/$$/stat "
      ">session.txt; readlink /proc/$$/fd/0 >input.txt; }");
  EXPECT_EQ(ReadFile("group.txt"), ReadFile("pid.txt"));
  EXPECT_EQ(ReadFile("session.txt"), ReadFile("pid.txt"));
  EXPECT_NE(std::stol(ReadFile("group.txt")), static_cast<long>(::getpgrp()));
  EXPECT_EQ(ReadFile("input.txt"), "/dev/null\n");
}

// With a terminal the child's standard error would land on the screen and
// be wiped with it: it is kept (up to a limit) and told to the user; without
// one (cron) it is this program's own, as it comes.
TEST_F(DosCommand, ChildStandardErrorIsToldWhenInteractive) {
  ChangeDir here(dir.path());
  // readlink adds no terminating zero; the zeroed array and the size one short supply it.
  char link[4096] = {};
  ASSERT_GT(::readlink("/proc/self/fd/2", link, sizeof link - 1), 0);
  const std::string ourErr = link;
  const std::string cut = "(its standard error was cut here: 7 more bytes)";
  // Two bytes under the limit: the newline and the "a" of "\nabcdefgh" fill it, and "bcdefgh"
  // makes the 7 bytes reported as cut.
  const std::string big(platform::kKeptErrorBytes - 2, 'x');
  struct Case {
    bool interactive;
    std::string command;
    std::vector<std::string> told;
  } cases[] = {
      {true,
       "echo ARCHIVER LINE >&2; printf 'two\\r\\nlast' >&2; exit 9",
       {"ARCHIVER LINE", "two", "last"}},
      {true, "true", {}},
      {true,
       "head -c " + std::to_string(big.size()) +
           " /dev/zero | tr '\\0' x >&2; printf '\\nabcdefgh' >&2; true",
       {big, "a", cut}},
      {false, "readlink /proc/$$/fd/2 >err.txt; echo NOT KEPT >&2", {}},
  };
  for (const Case& c : cases) {
    host.interactive = c.interactive;
    host.told.clear();
    dos::RunCommandInterpreter(c.command);
    EXPECT_TRUE(host.told == c.told) << c.command << ": " << host.told.size() << " lines";
  }
  // Written by the non-interactive case alone: the shell's standard error leads to the same place
  // as the test's own.
  EXPECT_EQ(ReadFile("err.txt"), ourErr + "\n");
}

}  // namespace
