// The usage text and the version: which parameters ask for them, and the real
// program writing them to a good, a closed, a broken and a full standard output.
#include "driver/help.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bbsfixture.h"

namespace {

// Help wins over version in either order. Letter case is ignored, but the whole parameter must
// match: a leading space, a trailing '=' or extra letters make it ask for nothing.
TEST(HelpTest, WhichParametersAsk) {
  struct Case {
    std::vector<std::string> params;
    InfoRequest asked;
  };
  const Case cases[] = {
      {{"--help"}, InfoRequest::kHelp},
      {{"-?"}, InfoRequest::kHelp},
      {{"/?"}, InfoRequest::kHelp},
      {{"--version"}, InfoRequest::kVersion},
      {{"-M", "-N", "--version", "-Cx.cfg"}, InfoRequest::kVersion},
      {{"--version", "/?"}, InfoRequest::kHelp},
      {{"-M", "--help", "--version"}, InfoRequest::kHelp},
      {{}, InfoRequest::kNone},
      {{"-M", "-N"}, InfoRequest::kNone},
      {{"--HELP"}, InfoRequest::kHelp},
      {{"-h"}, InfoRequest::kHelp},
      {{"-H", "--version"}, InfoRequest::kHelp},
      {{"--Version"}, InfoRequest::kVersion},
      {{"--helpme"}, InfoRequest::kNone},
      {{" --help"}, InfoRequest::kNone},
      {{"/h"}, InfoRequest::kNone},
      {{"-help"}, InfoRequest::kNone},
      {{"?"}, InfoRequest::kNone},
      {{"--version=2"}, InfoRequest::kNone},
      {{"--help="}, InfoRequest::kNone},
  };
  for (const Case& c : cases) {
    std::string shown;
    // The brackets keep a leading space visible in a failure message: " --help" shows as "[
    // --help]".
    for (const std::string& p : c.params) shown += "[" + p + "]";
    EXPECT_EQ(InfoAsked(c.params), c.asked) << shown;
  }
}

enum class Out { kCaptured, kClosed, kPipeClosedEarly, kFullDisk };

struct Ran {
  bool exited = false;  // false: ended by a signal
  int status = -1;
  std::string out, err;
};

// Runs the program in an empty directory, with no terminal and no BBS, its
// standard output as asked.
Ran RunProgramBinary(const std::vector<std::string>& params, Out out) {
  fixture::TempDir dir;
  int fds[2] = {-1, -1};
  // The other two cases need no pipe: both descriptors stay -1, which the parent tests before it
  // closes the write end.
  if (out == Out::kCaptured || out == Out::kPipeClosedEarly) {
    EXPECT_EQ(::pipe(fds), 0);
  }
  // Closed before the fork, so neither process holds a read end and the child's first write is
  // sure to find the pipe broken.
  if (out == Out::kPipeClosedEarly) ::close(fds[0]);
  std::vector<std::string> args = {PELORIN_BINARY};
  args.insert(args.end(), params.begin(), params.end());
  // The pointers lead into the strings of args, so args must not change between here and the exec.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Standard error goes to a file, not a second pipe: the parent reads only one pipe, and a child
  // blocked on another full one would never end.
  std::string errFile = dir / "stderr";
  pid_t pid = ::fork();
  if (pid == 0) {
    int in = ::open("/dev/null", O_RDONLY);
    int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // _exit leaves without running the exit handlers copied from the test process. 126 (setup
    // failed) and 127 (exec failed) differ from every status the tests expect.
    if (in < 0 || err < 0 || ::chdir(dir.path().c_str()) != 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(err, 2);
    // Every write to /dev/full fails with ENOSPC.
    if (out == Out::kFullDisk)
      ::dup2(::open("/dev/full", O_WRONLY), 1);
    else if (out == Out::kClosed)
      ::close(1);
    else
      ::dup2(fds[1], 1);
    if (out == Out::kCaptured) ::close(fds[0]);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  Ran ran;
  // The parent's own write end must go first: while it is open, the read loop below never sees the
  // end of the output.
  if (fds[1] >= 0) ::close(fds[1]);
  // Read to the end before waiting: a child with more output than the pipe holds would block, and
  // waitpid with it.
  if (out == Out::kCaptured) {
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) ran.out.append(buffer, n);
    ::close(fds[0]);
  }
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  ran.exited = WIFEXITED(status);
  // A signal is shown as 128 plus its number, so a death by SIGPIPE (13) gives 141 with exited
  // false.
  ran.status = ran.exited ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  ran.err = fixture::ReadFile(errFile);
  return ran;
}

TEST(HelpTest, ProgramAnswersBeforeAnythingElse) {
  // The expected text comes from the same function the program is built on, so its first line is
  // also checked literally; rfind from position 0 matches only at the start.
  const std::string usage = InfoText(InfoRequest::kHelp);
  ASSERT_EQ(usage.rfind(
                "Usage: pelorin [-M] [-N] [-Cname] [--html=FILE] [--json=FILE] [--text=FILE]\n", 0),
            0u);
  struct Case {
    std::vector<std::string> params;
    std::string out;
  };
  // No status.dat here: a normal run would end with status 2.
  const Case cases[] = {
      {{"--help"}, usage},
      {{"-?"}, usage},
      {{"/?"}, usage},
      {{"--version"}, "Pelorin 1.00b\n"},
      {{"-M", "-N", "--version"}, "Pelorin 1.00b\n"},
      {{"--version", "-Cnone.cfg", "-?"}, usage},
      {{"-h", "--htm=x.html"}, usage},
  };
  for (const Case& c : cases) {
    Ran ran = RunProgramBinary(c.params, Out::kCaptured);
    EXPECT_TRUE(ran.exited) << c.params[0];
    EXPECT_EQ(ran.status, 0) << c.params[0];
    EXPECT_EQ(ran.out, c.out) << c.params[0];
    EXPECT_EQ(ran.err, "") << c.params[0];
  }
  // An unknown long option is refused before status.dat is looked for.
  Ran refused = RunProgramBinary({"--helpme", "-M"}, Out::kCaptured);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  // The refusal ends with the usage up to its first blank line. find gives the first of the two
  // newlines and the +1 keeps it: "ab\n\ncd" would give "ab\n".
  EXPECT_EQ(refused.err,
            "pelorin: unknown option --helpme\n" + usage.substr(0, usage.find("\n\n") + 1));
}

TEST(HelpTest, OutputThatCannotBeWrittenGivesTheWriteError) {
  struct Case {
    Out out;
    const char* reason;
  };
  const Case cases[] = {
      {Out::kClosed, "Bad file descriptor"},
      {Out::kPipeClosedEarly, "Broken pipe"},
      {Out::kFullDisk, "No space left on device"},
  };
  for (const Case& c : cases) {
    for (const char* param : {"--help", "--version"}) {
      Ran ran = RunProgramBinary({param}, c.out);
      // Matters most for the broken pipe: the program must report the failed write itself, not be
      // killed by SIGPIPE.
      EXPECT_TRUE(ran.exited) << c.reason << " " << param;
      EXPECT_EQ(ran.status, 101) << c.reason << " " << param;
      EXPECT_EQ(ran.err,
                std::string("pelorin: cannot write to standard output: ") + c.reason + "\n")
          << param;
    }
  }
}

}  // namespace
