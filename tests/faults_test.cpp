// Every system call of a batch run, and of a save of the setup, failing in
// turn: each run ends with an error number (or, for a failure it can live
// with, with the new files), the lists and the configuration are the old or
// the new ones, whole, no BBS file changes and nothing is left behind. An
// interrupted call or a short read or write changes nothing at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "config/config.h"
#include "driver/driver.h"
#include "lists/makelist.h"
#include "lists/prepared.h"
#include "lists_fixture.h"
#include "platform/dos/errors.h"
#include "platform/dos/readahead.h"
#include "run/run.h"
#include "syscall_faults.h"

namespace {

using fixture::FileData;

struct Fault {
  const char* what;
  int error;
  bool shortIo;
  // The statuses a run may end with: 0 when the new lists (or configuration)
  // were made all the same; the error number that the fault means; 1 for a
  // configuration file that cannot be read, which counts as none (no batch
  // run); 104 when the lists were made without what could not be read (a
  // header, a download directory). An interrupted call and a short read or
  // write change nothing.
  std::vector<int> statuses;
};

const Fault kFaults[] = {
    {"EIO", EIO, false, {0, 1, 100, 101, kNoticeStatus}},
    {"ENOSPC", ENOSPC, false, {0, 1, 101, kNoticeStatus}},
    {"EACCES", EACCES, false, {0, 1, 5, 101, kNoticeStatus}},  // 101: a write is refused
    {"EINTR", EINTR, false, {0}},
    {"short", 0, true, {0}},
};

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

std::map<std::string, std::string> Contents(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const std::string& name : fixture::ListDir(dir))
    files[name] = fixture::ReadFile(dir + "/" + name);
  return files;
}

// Two areas with files present and missing, both headers, old lists of
// mode 0640. The download files lie in the home directory, whose name the
// areas give as "", so that the directory search has no part in the sweep.
struct SweepSite : listtest::Site {
  SweepSite() {
    config.MasterHeader.assign("Master.Hdr");
    config.RecentHeader.assign("New.Hdr");
    config.ShowOffline = 1;
    auto file = [](const std::string& name, int age, bool present) {
      FileData f;
      f.name = name;
      f.description = "#" + name;
      f.date = listtest::DateBefore(listtest::kMonday4March1991, age);
      f.present = present;
      return f;
    };
    auto& one = AddArea("One", "ONE");
    one.files = {file("A.ZIP", 2, true), file("B.ZIP", 90, true), file("C.ZIP", 1, false)};
    auto& two = AddArea("Two", "TWO");
    two.files = {file("D.ZIP", 5, true)};
    for (auto& area : bbs.areas) area.downloadPath = area.hostDownloadDir = "";
    Build();
    fixture::WriteFile(root / "Master.Hdr", "All our files\r\n");
    fixture::WriteFile(root / "New.Hdr", "The new ones\r\n");
    PutOldLists();
  }
  void PutOldLists() {
    for (const char* name : {"Pelorin.Lst", "Pelorin.New"}) {
      fixture::WriteFile(root / name, std::string("old ") + name + "\r\n");
      ::chmod((root / name).c_str(), 0640);
    }
  }
};

// A batch run as from a maintenance script: no terminal.
listtest::Ended RunBatch(const SweepSite& site) {
  fixture::ChangeDir cd(site.root.path());
  platform::HeadlessHost host(false);
  host.today = listtest::kMonday4March1991;
  platform::SetHost(&host);
  listtest::Ended ended;
  ended.status = RunProgram({"-M", "-N"});
  ended.told = host.told;
  platform::SetHost(nullptr);
  return ended;
}

// The outcome of one run with a fault, against the files before it and those
// of a run without faults.
void CheckRun(const std::string& dir, const std::map<std::string, std::string>& before,
              const std::map<std::string, std::string>& clean, int status,
              const std::vector<std::string>& told, const Fault& fault,
              const std::vector<std::string>& outputs) {
  EXPECT_NE(std::find(fault.statuses.begin(), fault.statuses.end(), status), fault.statuses.end())
      << status;
  if (status != 0) {
    ASSERT_FALSE(told.empty());
    std::string said = told.back();
    // A .dir file's report follows the line that names its area.
    if (said.rfind("Area ", 0) == 0 &&
        said.find(": its .dir file cannot be read: ") < said.find('\n'))
      said.erase(0, said.find('\n') + 1);
    if (status == 1)
      EXPECT_NE(said.find("no batch run"), std::string::npos) << said;
    else if (status == kNoticeStatus)
      EXPECT_NE(said.find(" cannot be read: "), std::string::npos) << said;
    else
      EXPECT_TRUE(said.rfind("Runtime error " + std::to_string(status) + " (", 0) == 0 ||
                  said.rfind("Error, file: ", 0) == 0)
          << said;
  }
  std::map<std::string, std::string> after = Contents(dir);
  std::vector<std::string> names, expected;
  for (const auto& [name, bytes] : after) names.push_back(name);
  for (const auto& [name, bytes] : before) expected.push_back(name);
  EXPECT_EQ(names, expected) << "something was left behind, or went";
  for (const auto& [name, bytes] : before) {
    auto now = after.find(name);
    if (now == after.end()) continue;
    bool output = std::find(outputs.begin(), outputs.end(), name) != outputs.end();
    if (!output) {
      EXPECT_EQ(now->second, bytes) << name << " changed";
      continue;
    }
    const std::string& fresh = clean.at(name);
    if (status == 0)
      EXPECT_EQ(now->second, fresh) << name << " is not the new one";
    else if (status == kNoticeStatus)  // whole, without what could not be read
      EXPECT_TRUE(now->second == bytes ||
                  (now->second.size() >= 82 &&
                   now->second.substr(now->second.size() - 82) == fresh.substr(fresh.size() - 82)))
          << name << " is not whole";
    else
      EXPECT_TRUE(now->second == bytes || now->second == fresh) << name << " is damaged";
    EXPECT_EQ(ModeOf(dir + "/" + name), 0640u) << name;
  }
}

class FaultSweep : public ::testing::Test {
 protected:
  void TearDown() override {
    SetPreparedListSettle(3'000'000'000);
    dos::SetReadAhead(dos::kReadAheadBudget, -1);
    dos::SetDirectorySettle(3'000'000'000);
  }
};

TEST_F(FaultSweep, EveryCallOfABatchRunFailingInTurn) {
  const std::vector<std::string> outputs = {"Pelorin.Lst", "Pelorin.New"};
  // The Recent list formed during the Master run, and made by a run of its
  // own: the same calls as the Master run's, so two kinds of fault do there;
  // and with a reader thread ahead of the run, whose calls fail in turn too.
  const struct {
    int64_t settle;
    int readers;
    std::vector<Fault> faults;
  } sweeps[] = {{0, 0, {std::begin(kFaults), std::end(kFaults)}},
                {int64_t{1} << 62, 0, {kFaults[0], kFaults[3]}},
                {0, 1, {kFaults[0], kFaults[4]}}};
  for (const auto& [settle, readers, faults] : sweeps) {
    SetPreparedListSettle(settle);
    dos::SetReadAhead(dos::kReadAheadBudget, readers);
    dos::SetDirectorySettle(readers ? 0 : 3'000'000'000);
    SweepSite site;
    std::map<std::string, std::string> before = Contents(site.root.path());
    long calls = 0;
    {
      faults::Injector counting;
      ASSERT_EQ(RunBatch(site).status, 0);
      calls = counting.Calls();
    }
    ASSERT_EQ(RecentWasPrepared(), settle == 0);
    std::map<std::string, std::string> clean = Contents(site.root.path());
    ASSERT_NE(clean["Pelorin.New"], before["Pelorin.New"]);
    ASSERT_GT(calls, 20);
    for (const Fault& fault : faults) {
      for (long n = 1; n <= calls; ++n) {
        site.PutOldLists();
        listtest::Ended ended;
        std::string failed;
        {
          faults::Injector injector(n, fault.error, fault.shortIo);
          ended = RunBatch(site);
          failed = injector.Failed();
        }
        SCOPED_TRACE(testing::Message() << "settle " << settle << ", " << fault.what << " at call "
                                        << n << " of " << calls << " (" << failed << ")");
        CheckRun(site.root.path(), before, clean, ended.status, ended.told, fault, outputs);
        if (HasFailure()) return;
      }
    }
  }
}

TEST(FaultSweepSave, EveryCallOfASaveFailingInTurn) {
  fixture::TempDir dir;
  fixture::ChangeDir cd(dir.path());
  fixture::BbsContent bbs;
  for (int i = 0; i < 2; ++i) {
    fixture::AreaData area;
    area.name = "Area " + std::to_string(i);
    area.dirName = "A" + std::to_string(i);
    area.number = static_cast<uint16_t>(i);
    bbs.areas.push_back(area);
  }
  fixture::BuildBbs(dir.path(), bbs);
  ConfigRecord old = fixture::DefaultConfig();
  old.AreaFlags[0] = 1;
  const std::string oldBytes = fixture::ConfigBytes(old);
  auto putOld = [&] {
    fixture::WriteFile(dir / "PELORIN.CFG", oldBytes);
    ::chmod((dir / "PELORIN.CFG").c_str(), 0640);
  };
  // Loads the setup, chooses area 1 as well and saves, with the injector
  // given; the error number the save stopped with (0 = saved).
  auto save = [&](long failAt, const Fault& fault, long* calls) {
    putOld();
    SetRunDefaults();
    LoadSetup();
    AreaTable[1].Selected = 1;
    int status = 0;
    faults::Injector injector(failAt, fault.error, fault.shortIo);
    try {
      SaveSetup();
    } catch (const ProgramEnd& end) {
      status = end.status;
      EXPECT_NE(end.message.find("file: "), std::string::npos) << end.message;
    }
    if (calls) *calls = injector.Calls();
    ConfigFile.Close();
    return status;
  };
  long calls = 0;
  ASSERT_EQ(save(0, kFaults[0], &calls), 0);
  std::map<std::string, std::string> clean = Contents(dir.path());
  putOld();
  std::map<std::string, std::string> before = Contents(dir.path());
  ASSERT_NE(clean["PELORIN.CFG"], before["PELORIN.CFG"]);
  for (const Fault& fault : kFaults) {
    for (long n = 1; n <= calls; ++n) {
      int status = save(n, fault, nullptr);
      SCOPED_TRACE(testing::Message() << fault.what << " at call " << n << " of " << calls << " ("
                                      << faults::Now().failed << ")");
      CheckRun(dir.path(), before, clean, status,
               {"Runtime error " + std::to_string(status) + " ("}, fault, {"PELORIN.CFG"});
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// The table of system calls by name: each entry is set and put back by its
// name, a name or type it does not have changes nothing, and the calls that
// the file layer's threads make are among its entries.
int NoOpen(const char*, int, mode_t) {
  errno = EMFILE;
  return -1;
}

TEST(SyscallTable, SetAndResetByName) {
  const std::vector<std::string_view>& names = sys::CallNames();
  for (const char* call :
       {"open", "openat", "close", "stat", "fstat", "fstatat", "getdents64", "readdir", "write",
        "fdatasync", "fsync", "posix_fadvise", "sync_file_range", "mmap", "mremap", "munmap",
        "clock_gettime", "nanosleep"})
    EXPECT_NE(std::find(names.begin(), names.end(), call), names.end()) << call;
  EXPECT_TRUE(sys::SetCall("open", NoOpen));
  EXPECT_EQ(sys::Open("/", O_RDONLY), -1);
  EXPECT_EQ(errno, EMFILE);
  EXPECT_FALSE(sys::SetCall("openat", NoOpen));  // another type
  EXPECT_FALSE(sys::SetCall("nosuchcall", NoOpen));
  EXPECT_FALSE(sys::ResetCall("nosuchcall"));
  EXPECT_TRUE(sys::ResetCall("open"));
  int fd = sys::Open("/", O_RDONLY | O_DIRECTORY);
  EXPECT_GE(fd, 0);
  sys::Close(fd);
  for (std::string_view name : names) EXPECT_TRUE(sys::ResetCall(name)) << name;
}

}  // namespace
