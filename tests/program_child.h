// The real program as a child process of a test: a batch run in a directory,
// with no terminal (standard input from /dev/null, standard output and error
// to files there), COMSPEC unset, waited for within a limit.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace childtest {

class ProgramChild {
 public:
  // Standard error goes to errPath, standard output to errPath + ".out"
  // (by default "err" and "err.out" in dir).
  ProgramChild(const std::string& dir, std::vector<std::string> params, std::string errPath = "") {
    std::vector<std::string> args = {PELORIN_BINARY};
    args.insert(args.end(), params.begin(), params.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (errPath.empty()) errPath = dir + "/err";
    std::string err = errPath, out = errPath + ".out";
    pid_ = ::fork();
    if (pid_ == 0) {
      int in = ::open("/dev/null", O_RDONLY);
      int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || o < 0 || e < 0 || ::chdir(dir.c_str()) != 0) ::_exit(126);
      ::dup2(in, 0);
      ::dup2(o, 1);
      ::dup2(e, 2);
      ::unsetenv("COMSPEC");
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
  }
  ~ProgramChild() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  ProgramChild(const ProgramChild&) = delete;
  ProgramChild& operator=(const ProgramChild&) = delete;

  pid_t Pid() const { return pid_; }

  // The exit status as a shell gives it, once the program has ended; -1 when
  // it has not ended within the limit (it is killed then). The limit only
  // keeps a broken run from hanging the tests.
  int Wait(std::chrono::milliseconds limit = std::chrono::milliseconds(30000)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      int status = 0;
      pid_t r = ::waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        ended_ = true;
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
      }
      if (std::chrono::steady_clock::now() > deadline) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
};

}  // namespace childtest
