// Driving a program in a real 80 x 25 terminal: a tmux server of its own (its
// socket in the pane's directory) with one pane that runs the program through
// a shell script. The script records the tty modes before and after and the
// exit status, and outlives a Ctrl+C, which the terminal sends to it as well
// as to the program.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bbsfixture.h"

namespace tmuxtest {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

inline std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

inline bool Have(const char* program) {
  return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// Polls until the condition holds; nothing here is timed, the limit only
// keeps a broken run from hanging.
template <class Condition>
bool WaitUntil(Condition done, milliseconds limit = milliseconds(10000)) {
  auto deadline = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(milliseconds(5));
  }
  return true;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class Pane {
 public:
  // Runs `command` (a shell command line) in dir with the given TERM and
  // locale.
  Pane(const std::string& dir, const std::string& command, const std::string& term,
       const std::string& locale)
      : dir_(dir), socket_(dir + "/tmux.sock") {
    fixture::WriteFile(dir_ + "/run.sh",
                       "trap : INT\ncd '" + dir_ + "'\nstty -g > before\nTERM=" + term +
                           " LANG=" + locale + " LC_ALL=" + locale + " " + command +
                           "\necho $? > status.new\n"
                           "stty -g > after\nmv status.new status\n"
                           "exec sleep 600\n");
    Tmux("new-session -d -x 80 -y 25 \"sh '" + dir_ + "/run.sh'\"");
  }
  ~Pane() { Tmux("kill-server"); }
  Pane(const Pane&) = delete;
  Pane& operator=(const Pane&) = delete;

  std::string Tmux(const std::string& args) const {
    return Output("env -u TMUX LC_ALL=C.UTF-8 tmux -S '" + socket_ + "' -f /dev/null " + args +
                  " 2>/dev/null");
  }
  std::vector<std::string> Screen(bool escapes = false) const {
    return Lines(Tmux(escapes ? "capture-pane -p -e" : "capture-pane -p"));
  }
  std::string Show(const std::string& format) const {
    std::string s = Tmux("display-message -p '" + format + "'");
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  void Send(const std::string& keys) const { Tmux("send-keys " + keys); }
  void Type(const std::string& text) const { Tmux("send-keys -l '" + text + "'"); }
  bool WaitForEnd(milliseconds limit = milliseconds(10000)) const {
    return WaitUntil([&] { return fixture::Exists(dir_ + "/status"); }, limit);
  }
  std::string File(const std::string& name) const {
    return fixture::Exists(Path(name)) ? fixture::ReadFile(Path(name)) : "";
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  int Status() const { return std::atoi(File("status").c_str()); }

 private:
  std::string dir_;
  std::string socket_;
};

}  // namespace tmuxtest
