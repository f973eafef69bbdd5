// The directory search with a plan read ahead on threads gives the answers of
// a search without one, whatever the plan, the budget and the number of
// threads, and whatever happens to a directory after it was read ahead; its
// threads take no signal and are gone when the plan ends.
#include <dirent.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bbsfixture.h"
#include "platform/dos/dircache.h"
#include "platform/sys/background.h"

namespace {

using fixture::ChangeDir;
using fixture::TempDir;
using fixture::WriteFile;

struct Query {
  std::string dir, name;
};

using fixture::ThreadsNow;

class DosReadAhead : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("PELORIN_DRIVE_Q", root.path().c_str(), 1);
    dos::SetDirectorySettle(0);
  }
  void TearDown() override {
    dos::ForgetDirectories();
    dos::SetReadAhead(dos::kReadAheadBudget, -1);
    dos::SetDirectorySettle(3'000'000'000);
  }

  // What the searches find: with the plan given read ahead on threads, or
  // (threads 0) without any. The searches here come faster than any list
  // run's, so the readers get a moment's start.
  std::vector<bool> Answers(const std::vector<std::string>& plan, const std::vector<Query>& queries,
                            int threads, std::size_t budget = 1 << 20) {
    dos::ForgetDirectories();
    dos::SetReadAhead(budget, threads);
    dos::PlanDirectories(plan);
    if (threads > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::vector<bool> found;
    for (const Query& q : queries) found.push_back(dos::FindFile(q.dir, q.name));
    dos::EndDirectoryPlan();
    return found;
  }

  // A directory's stamp only tells a change in a later tick of the clock.
  static void NextTick() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

  TempDir root;
  ChangeDir here{root.path()};
  // The readers start through it, as in a list run; their number is set.
  platform::Background background{{}};
};

TEST_F(DosReadAhead, SameAnswersAsWithoutAPlan) {
  WriteFile("D0/Notes.TXT", "x");
  WriteFile("D0/.hidden", "x");
  WriteFile("D0/back\\slash.zip", "x");
  WriteFile("D0/Sub/inner.zip", "x");
  ASSERT_EQ(::symlink("Notes.TXT", "D0/link.zip"), 0);
  ASSERT_EQ(::symlink("nowhere", "D0/dangling.zip"), 0);
  WriteFile("d1/lower.zip", "x");  // searched as D1: found through another spelling
  for (int i = 0; i < 300; i += 3) WriteFile("D2/F" + std::to_string(i) + ".ZIP", "");
  WriteFile("D3/drive.zip", "x");
  WriteFile("D4/unplanned.zip", "x");
  NextTick();
  std::vector<Query> queries;
  for (const char* dir : {"D0\\", "D1\\", "D2\\", "MISSING\\", "q:\\D3\\", "D0\\", "D4\\", "d2"})
    for (const char* name : {"notes.txt", "NOTES.TXT", ".hidden", "back\\slash.zip", "sub",
                             "link.zip", "dangling.zip", "lower.zip", "f3.zip", "F298.ZIP",
                             "f297.zip", "drive.zip", "unplanned.zip", "", ".", ".."})
      queries.push_back({dir, name});
  const std::vector<bool> serial = Answers({}, queries, 0);
  EXPECT_TRUE(serial[0]);  // the fixture is what the table means

  const struct {
    const char* what;
    std::vector<std::string> plan;
  } plans[] = {
      {"as searched", {"D0\\", "D1\\", "D2\\", "MISSING\\", "q:\\D3\\", "D0\\", "D4\\", "d2"}},
      {"another order", {"q:\\D3\\", "D2\\", "D0\\", "D1\\"}},
      {"one name again and again", {"D2\\", "D2\\", "D2\\"}},
      {"none of them", {"NONE\\", "ALSO\\"}},
  };
  uint64_t usedBefore = dos::DirectoriesUsedAhead();
  for (const auto& plan : plans)
    for (int threads : {1, 2, 4})
      for (std::size_t budget : {std::size_t{1}, std::size_t{1} << 20}) {
        SCOPED_TRACE(testing::Message()
                     << plan.what << ", " << threads << " threads, budget " << budget);
        EXPECT_EQ(Answers(plan.plan, queries, threads, budget), serial);
      }
  // The readers were ahead of the searches at least once in all these runs
  // (not necessarily in each: a loaded machine may give them no start).
  EXPECT_GT(dos::DirectoriesUsedAhead(), usedBefore);
}

// The data files of a plan are asked for while the readers run ahead; whatever the searches
// overtake, the answers stay and the plan ends.
TEST_F(DosReadAhead, DataFilesAskedForAlongTheWay) {
  std::vector<std::string> plan, files;
  std::vector<Query> queries;
  for (int d = 0; d < 40; ++d) {
    std::string dir = "A" + std::to_string(d);
    WriteFile(dir + "/F.ZIP", "x");
    for (int f = 0; f < 4; ++f) {
      WriteFile("DATA/" + dir + "." + std::to_string(f), std::string(1000, 'r'));
      files.push_back("DATA\\" + dir + "." + std::to_string(f));
    }
    plan.push_back(dir + "\\");
    queries.push_back({dir + "\\", d % 2 ? "f.zip" : "G.ZIP"});
  }
  NextTick();
  const std::vector<bool> serial = Answers({}, queries, 0);
  for (int round = 0; round < 20; ++round) {
    dos::ForgetDirectories();
    dos::SetReadAhead(64 << 10, 2);
    dos::PlanDirectories(plan, files);
    std::vector<bool> found;
    for (std::size_t q = 0; q < queries.size(); q += 1 + round % 3)
      found.push_back(dos::FindFile(queries[q].dir, queries[q].name) == serial[q]);
    dos::EndDirectoryPlan();
    EXPECT_EQ(std::count(found.begin(), found.end(), false), 0) << "round " << round;
  }
}

// The readers read directories into the memory of those searched before (the
// cache keeps none here), larger and smaller in turn: no name of an earlier
// one is found in a later one, and each one's own names still are.
TEST_F(DosReadAhead, DirectoriesReadIntoTheMemoryOfEarlierOnes) {
  std::vector<std::string> plan;
  std::vector<Query> queries;
  for (int d = 0; d < 24; ++d) {
    std::string dir = "R" + std::to_string(d), prefix = "D" + std::to_string(d) + "F";
    int files = d % 3 == 0 ? 900 : 20 + d;
    for (int f = 0; f < files; ++f) WriteFile(dir + "/" + prefix + std::to_string(f) + ".ZIP", "");
    plan.push_back(dir + "\\");
    for (int f : {0, files - 1, files, 899})
      for (int of : {d, d > 0 ? d - 1 : 1})
        queries.push_back(
            {dir + "\\", "d" + std::to_string(of) + "f" + std::to_string(f) + ".zip"});
  }
  NextTick();
  const std::vector<bool> serial = Answers({}, queries, 0);
  EXPECT_TRUE(serial[0]);
  dos::SetDirectoryCacheBudget(1);
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    EXPECT_EQ(Answers(plan, queries, threads), serial);
  }
  dos::SetDirectoryCacheBudget(256 << 10);
}

// A directory that changes, goes or is replaced after it was read ahead is
// searched as it is at its first search.
TEST_F(DosReadAhead, ChangesAfterTheReadAheadAreSeen) {
  for (const char* dir : {"GROWS", "GOES", "REPLACED", "LOCKED", "SHRINKS"})
    WriteFile(std::string(dir) + "/old.zip", "x");
  WriteFile("SHRINKS/leaves.zip", "x");
  NextTick();
  const std::vector<std::string> plan = {"GROWS\\", "GOES\\", "REPLACED\\", "LOCKED\\",
                                         "SHRINKS\\"};
  std::vector<Query> queries;
  for (const std::string& dir : plan)
    for (const char* name : {"old.zip", "new.zip", "leaves.zip"}) queries.push_back({dir, name});

  dos::ForgetDirectories();
  dos::SetReadAhead(1 << 20, 2);
  uint64_t usedBefore = dos::DirectoriesUsedAhead(), readBefore = dos::DirectoriesReadAhead();
  dos::PlanDirectories(plan);
  // The readers read as far ahead as they may, then wait for the searches:
  // those read by now are read before the changes.
  uint64_t early = 0;
  for (int still = 0, waited = 0; still < 5 && waited < 500; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    uint64_t now = dos::DirectoriesReadAhead() - readBefore;
    still = now == early && now > 0 ? still + 1 : 0;
    early = now;
  }
  ASSERT_GT(early, 0u);
  NextTick();
  WriteFile("GROWS/new.zip", "x");
  std::filesystem::remove_all("GOES");
  std::filesystem::rename("REPLACED", "REPLACED.old");
  WriteFile("REPLACED/new.zip", "x");
  ::chmod("LOCKED", 0);
  std::filesystem::remove("SHRINKS/leaves.zip");
  std::vector<bool> found;
  for (const Query& q : queries) found.push_back(dos::FindFile(q.dir, q.name));
  dos::EndDirectoryPlan();
  // Each one changed after those read early: only one read after its change
  // may be used.
  uint64_t late = dos::DirectoriesReadAhead() - readBefore - early;
  EXPECT_LE(dos::DirectoriesUsedAhead() - usedBefore, late);
  EXPECT_EQ(found, Answers({}, queries, 0));
  EXPECT_TRUE(found[1]);    // GROWS: new.zip
  EXPECT_FALSE(found[3]);   // GOES: old.zip
  EXPECT_FALSE(found[6]);   // REPLACED: old.zip
  EXPECT_TRUE(found[7]);    // REPLACED: new.zip
  EXPECT_FALSE(found[14]);  // SHRINKS: leaves.zip
  ::chmod("LOCKED", 0755);
}

// Directories far larger than the budget are read whole, one after the other,
// and a plan left in the middle of them ends at once.
TEST_F(DosReadAhead, DirectoriesLargerThanTheBudget) {
  // 100 000 names of two files (a file takes fewer links than that).
  WriteFile("one", "");
  WriteFile("two", "");
  std::filesystem::create_directory("HUGE");
  for (int i = 0; i < 100000; ++i)
    ASSERT_EQ(::link(i % 2 ? "one" : "two", ("HUGE/F" + std::to_string(i) + ".ZIP").c_str()), 0);
  for (const char* dir : {"A", "B", "C"})
    for (int i = 0; i < 3000; i += 2) WriteFile(std::string(dir) + "/F" + std::to_string(i), "");
  NextTick();
  const std::vector<std::string> plan = {"A\\", "HUGE\\", "B\\", "C\\"};
  std::vector<Query> queries;
  for (const std::string& dir : plan)
    for (int i : {0, 1, 2998, 2999, 99999, 100000, 54321}) {
      queries.push_back({dir, "f" + std::to_string(i) + ".zip"});
      queries.push_back({dir, "F" + std::to_string(i)});
    }
  const std::vector<bool> serial = Answers({}, queries, 0);
  EXPECT_TRUE(serial[14 + 8]);  // HUGE: f99999.zip
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    EXPECT_EQ(Answers(plan, queries, threads, 64 << 10), serial);
  }
  // Left while the readers wait for room.
  dos::SetReadAhead(1, 4);
  dos::PlanDirectories({"HUGE\\", "A\\", "B\\", "C\\"});
  EXPECT_TRUE(dos::FindFile("c\\", "f2"));
  dos::ForgetDirectories();
}

// The threads of a plan take no signal, so that one sent to the program
// reaches the thread that acts on it; they are gone when the plan ends.
TEST_F(DosReadAhead, SignalsReachTheSearchingThreadAndThreadsEnd) {
  for (int d = 0; d < 8; ++d) WriteFile("D" + std::to_string(d) + "/f.zip", "");
  NextTick();
  static pthread_t receivedOn;
  static volatile sig_atomic_t received = 0;
  struct sigaction action {
  }, old{};
  action.sa_handler = [](int) {
    receivedOn = pthread_self();
    received = 1;
  };
  ::sigemptyset(&action.sa_mask);
  ::sigaction(SIGUSR2, &action, &old);
  dos::SetReadAhead(1, 4);         // the readers stay, waiting for room
  dos::PlanDirectories({"D0\\"});  // a sanitizer's own threads start with the first
  dos::EndDirectoryPlan();
  int before = ThreadsNow();
  std::vector<std::string> plan;
  for (int d = 0; d < 8; ++d) plan.push_back("D" + std::to_string(d) + "\\");
  dos::PlanDirectories(plan);
  EXPECT_GT(ThreadsNow(), before);
  // With the signal blocked here, no other thread may take it: it waits
  // until this one lets it in.
  sigset_t usr2, saved;
  ::sigemptyset(&usr2);
  ::sigaddset(&usr2, SIGUSR2);
  for (int i = 0; i < 5; ++i) {
    received = 0;
    ::pthread_sigmask(SIG_BLOCK, &usr2, &saved);
    ::kill(::getpid(), SIGUSR2);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(received, 0) << i;
    ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    EXPECT_EQ(received, 1) << i;
    EXPECT_TRUE(pthread_equal(receivedOn, pthread_self())) << i;
  }
  EXPECT_TRUE(dos::FindFile("d7\\", "F.ZIP"));
  dos::EndDirectoryPlan();
  EXPECT_EQ(ThreadsNow(), before);
  ::sigaction(SIGUSR2, &old, nullptr);
}

}  // namespace
