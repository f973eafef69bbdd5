// A run killed with SIGKILL at any point while it writes the lists: each list
// is then the old one or the new one, whole, and nothing else is left in the
// directory but what the next run of the same lists removes. Both ways of
// making the new file are killed: unnamed until the commit (where the file
// system allows) and named after the process (where it does not).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

#include "lists/prepared.h"
#include "lists_fixture.h"
#include "platform/dos/readahead.h"
#include "platform/sys/background.h"
#include "platform/sys/clock.h"
#include "syscall_faults.h"

extern char** environ;

namespace {

const std::vector<std::string> kLists = {"Pelorin.Lst", "Pelorin.New"};

// Eighty thousand files in four areas: more than 8 MiB of .dir files and
// some 6 MiB of Master list, past the sizes from which a list run writes a
// long list on threads of its own (the writer and its flusher).
struct BigSite : listtest::Site {
  explicit BigSite(const platform::Date& today) {
    config.ShowOffline = 1;
    for (int a = 0; a < 4; ++a) {
      auto& area = AddArea("Area " + std::to_string(a), "AREA" + std::to_string(a));
      area.files.resize(20000);
      for (std::size_t i = 0; i < area.files.size(); ++i) {
        fixture::FileData& f = area.files[i];
        f.name = "F" + std::to_string(a) + "X" + std::to_string(i) + ".ZIP";
        f.description = "A file of area " + std::to_string(a) + ", number " + std::to_string(i) +
                        ", one of many in this area";
        f.date = listtest::DateBefore(today, static_cast<int>(i % 60));
        f.present = i % 1000 == 0;  // the download directories are there
      }
    }
    Build();
    base = fixture::ListDir(root.path());
  }
  void PutOldLists() {
    for (const std::string& name : kLists) fixture::WriteFile(root / name, "old " + name + "\r\n");
  }
  std::vector<std::string> base;  // the BBS and its configuration
};

// The temporary name of one of the lists that a process left, or "".
std::string LeftoverOf(const std::string& entry, pid_t pid) {
  for (const std::string& list : kLists) {
    std::string prefix = "." + list + ".pelorin-" + std::to_string(pid) + "-";
    if (entry.rfind(prefix, 0) == 0 && entry.size() > 4 &&
        entry.compare(entry.size() - 4, 4, ".tmp") == 0)
      return list;
  }
  return "";
}

// After a kill of process pid: the lists old or new, whole; besides them and
// the BBS only that process's temporary files. A named temporary file may
// hold anything; an unnamed one gets a name only once it is whole, for the
// moment between its link and the rename over the old list.
void CheckAfterKill(const BigSite& site, const std::map<std::string, std::string>& fresh, pid_t pid,
                    bool named) {
  for (const std::string& entry : fixture::ListDir(site.root.path())) {
    if (std::find(site.base.begin(), site.base.end(), entry) != site.base.end()) continue;
    std::string bytes = site.Read(entry);
    auto list = fresh.find(entry);
    if (list != fresh.end()) {
      EXPECT_TRUE(bytes == "old " + entry + "\r\n" || bytes == list->second) << entry << " damaged";
      continue;
    }
    std::string of = LeftoverOf(entry, pid);
    EXPECT_FALSE(of.empty()) << entry << " left behind";
    if (!of.empty() && !named) {
      EXPECT_EQ(bytes, fresh.at(of)) << entry;
    }
  }
}

// The next run, without a kill: the new lists, nothing else.
void CheckNextRun(BigSite& site, const std::map<std::string, std::string>& fresh,
                  const platform::Date& today) {
  EXPECT_EQ(site.Run({"-M", "-N"}, today).status, 0);
  std::vector<std::string> expected = site.base;
  expected.insert(expected.end(), kLists.begin(), kLists.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(fixture::ListDir(site.root.path()), expected);
  for (const auto& [name, bytes] : fresh) EXPECT_EQ(site.Read(name), bytes) << name;
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// The program in a child that kills itself just before its system call
// number killAt (counted over all its threads): every point of the run,
// from the first read to the last rename, can be reached.
class CrashSafety : public ::testing::Test {
 protected:
  // The Recent list is formed alongside the Master list, however soon after
  // the fixture was written: both lists are open at once. Two threads read
  // the directories ahead, as on a BBS of a few hundred thousand files.
  void SetUp() override {
    SetPreparedListSettle(0);
    dos::SetReadAhead(dos::kReadAheadBudget, 2);
    dos::SetDirectorySettle(0);
  }
  void TearDown() override {
    SetPreparedListSettle(3'000'000'000);
    dos::SetReadAhead(dos::kReadAheadBudget, -1);
    dos::SetDirectorySettle(3'000'000'000);
  }
};

TEST_F(CrashSafety, KilledBeforeAnyCallOfTheRun) {
  const platform::Date today = listtest::kMonday4March1991;
  BigSite site(today);
  // The read-ahead leaves a directory changed in the coarse clock's current
  // tick to the search: let the tick in which the fixture was made pass.
  for (const int64_t built = dos::ClockNs(); dos::CoarseClockNs() <= built;)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  for (bool named : {false, true}) {
    SCOPED_TRACE(named ? "named temporary files" : "unnamed new files");
    site.PutOldLists();
    std::vector<std::string> calls;
    {
      faults::Injector counting(0, 0, false, named);
      faults::Now().names = &calls;
      uint64_t readAhead = dos::DirectoriesReadAhead();
      uint64_t started = platform::Background::Started();
      ASSERT_EQ(site.Run({"-M", "-N"}, today).status, 0);
      faults::Now().names = nullptr;
      // The threads ran: the writer and flusher of the long list, the
      // readers ahead. (Whether the flusher got to flush before the end
      // depends on the machine's load, so it is not asked.)
      EXPECT_GE(platform::Background::Started(), started + 3);
      EXPECT_GT(dos::DirectoriesReadAhead(), readAhead);
    }
    std::map<std::string, std::string> fresh;
    for (const std::string& name : kLists) fresh[name] = site.Read(name);
    // Twenty points spread over the run, and each point of the commits.
    std::vector<long> points;
    for (long i = 0; i < 20; ++i) points.push_back(1 + i * static_cast<long>(calls.size()) / 20);
    for (std::size_t i = 0; i < calls.size(); ++i)
      if (calls[i] == "linkat" || calls[i] == "renameat" || calls[i] == "fsync")
        for (long n : {long(i), long(i) + 1, long(i) + 2})
          if (n <= static_cast<long>(calls.size())) points.push_back(n);
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    for (long point : points) {
      site.PutOldLists();
      pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        faults::Injector killing(0, 0, false, named);
        faults::Now().killAt = point;
        site.Run({"-M", "-N"}, today);
        // The threads make a few calls more or fewer from one run to the
        // next: a run that ended before its point is killed after its last.
        ::kill(::getpid(), SIGKILL);
        ::_exit(0);
      }
      int status = WaitFor(pid);
      SCOPED_TRACE(testing::Message()
                   << "killed before call " << point << " of " << calls.size() << " ("
                   << calls[std::min<std::size_t>(point, calls.size()) - 1] << ")");
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
      CheckAfterKill(site, fresh, pid, named || !faults::UnnamedFilesWork(site.root.path()));
      faults::Injector next(0, 0, false, named);
      CheckNextRun(site, fresh, today);
      if (HasFailure()) return;
    }
  }
}

// The real program, killed from outside at twenty moments spread over the
// time a whole run takes.
TEST_F(CrashSafety, ProgramKilledFromOutside) {
  const platform::Date today = dos::SystemDate();
  BigSite site(today);
  auto start = [&] {
    fixture::ChangeDir cd(site.root.path());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char program[] = PELORIN_BINARY;
    char m[] = "-M", n[] = "-N";
    char* argv[] = {program, m, n, nullptr};
    pid_t pid = 0;
    int r = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return r == 0 ? pid : -1;
  };
  using Clock = std::chrono::steady_clock;
  site.PutOldLists();
  auto began = Clock::now();
  pid_t first = start();
  ASSERT_GT(first, 0);
  int status = WaitFor(first);
  auto whole = Clock::now() - began;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::map<std::string, std::string> fresh;
  for (const std::string& name : kLists) fresh[name] = site.Read(name);
  for (int i = 0; i < 20; ++i) {
    site.PutOldLists();
    pid_t pid = start();
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(whole * (2 * i + 1) / 40);
    ::kill(pid, SIGKILL);
    WaitFor(pid);
    SCOPED_TRACE(testing::Message() << "killed at " << (2 * i + 1) * 100 / 40 << "% of the run");
    CheckAfterKill(site, fresh, pid, !faults::UnnamedFilesWork(site.root.path()));
    CheckNextRun(site, fresh, today);
    if (HasFailure()) return;
  }
}

}  // namespace
