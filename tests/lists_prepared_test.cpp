// A batch run with both lists forms the Recent list alongside the Master list
// and keeps it only when nothing it was made from changed in between; either
// way the lists are those of two runs one after the other.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "config/config.h"
#include "driver/driver.h"
#include "lists/makelist.h"
#include "lists/prepared.h"
#include "lists_fixture.h"
#include "platform/dos/readahead.h"
#include "setup/listpanel.h"

namespace {

using fixture::FileData;
using listtest::DateBefore;
using listtest::kMonday4March1991;
using listtest::Site;

FileData File(const std::string& name, int age, uint8_t status = 0, bool present = true) {
  FileData f;
  f.name = name;
  f.description = "#" + name;
  f.blocks = 3;
  f.date = DateBefore(kMonday4March1991, age);
  f.status = status;
  f.present = present;
  return f;
}

// A site with recent and old, online and offline, validated and not files,
// a header, and an archiver script that may change things between the runs
// (it acts only after the Master list). With home, one more area downloads
// from the BBS home, where the lists and their archives go.
struct PreparedSite : Site {
  explicit PreparedSite(const std::string& script, bool home = false, bool shared = false) {
    config.ShowOffline = 1;
    config.RecentHeader.assign("New.Hdr");
    config.ArchiveCmd.assign("sh pack.sh %1 %2");
    auto& a = AddArea("First", "ONE");
    a.files = {File("NEW.ZIP", 2), File("OLD.ZIP", 90), File("GONE.ZIP", 1, 0, false),
               File("LATER.ZIP", 1, 1), File("UNSHOWN.ZIP", 1, 1, false)};
    auto& b = AddArea("Second", "TWO");
    b.files = {File("ALSO.ZIP", 5), File("ADDED.ZIP", 3, 0, false),
               File("OLDGONE.ZIP", 200, 0, false)};
    if (shared) {  // right after the area whose directory it shares
      auto& s = AddArea("Second again", "AGAIN");
      s.downloadPath = "FILES\\TWO\\";
      s.hostDownloadDir = "FILES/TWO";
      s.files = {File("LATE.ZIP", 2, 0, false)};
    }
    AddArea("Nothing recent", "THREE").files = {File("ANCIENT.ZIP", 400)};
    if (home) {
      auto& h = AddArea("At home", "HOME");
      h.downloadPath = "";
      h.hostDownloadDir = "";
      h.files = {File("HOMEFILE.ZIP", 4), File("HOMEGONE.ZIP", 6, 0, false)};
    }
    Build();
    fixture::WriteFile(root / "New.Hdr", "Fresh files\r\n");
    fixture::WriteFile(root / "pack.sh", "[ \"$1\" = Pelorin.Zip ] || exit 0\n" + script);
    // Past the file system clock's tick, so that the directories may be
    // read ahead (see the fixture below).
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
};

class PreparedListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPreparedListSettle(0);
    dos::SetDirectorySettle(0);
  }
  void TearDown() override {
    SetPreparedListSettle(3'000'000'000);
    dos::SetDirectorySettle(3'000'000'000);
  }
};

// The Recent list of "-M -N" against the one a run of its own makes after the
// same archiver ran.
struct Outcome {
  listtest::Ended ended;
  std::string recent;
  bool prepared;
};

// extra: more words of the command line, for both runs.
Outcome BothLists(const std::string& script, bool home = false, bool shared = false,
                  const std::vector<std::string>& extra = {}) {
  PreparedSite site(script, home, shared);
  Outcome o;
  std::vector<std::string> params = {"-M", "-N"};
  params.insert(params.end(), extra.begin(), extra.end());
  o.ended = site.Run(params);
  o.prepared = RecentWasPrepared();
  o.recent = site.Read("Pelorin.New");
  return o;
}

std::string SeparateRuns(const std::string& script, bool home = false, bool shared = false,
                         const std::vector<std::string>& extra = {}) {
  PreparedSite site(script, home, shared);
  for (const char* list : {"-M", "-N"}) {
    std::vector<std::string> params = {list};
    params.insert(params.end(), extra.begin(), extra.end());
    EXPECT_EQ(site.Run(params).status, 0);
  }
  return site.Read("Pelorin.New");
}

// The prepared list is kept as long as every search its lines rest on gives
// the same answer: what the archiver writes into a download directory does
// not throw it away, a file that a line names arriving or going does.
TEST_F(PreparedListTest, RecentListIsThatOfTwoRuns) {
  const struct {
    const char* what;
    std::string script;
    bool prepared;
    bool home = false;
    bool shared = false;  // with a third area in the second one's directory
  } cases[] = {
      {"nothing changes", "", true},
      {"a file arrives", "sleep 0.02; echo x > FILES/TWO/added.zip\n", false},
      {"a file arrives in another spelling", "sleep 0.02; echo x > FILES/TWO/AdDeD.ZiP\n", false},
      {"a file goes", "sleep 0.02; rm FILES/ONE/NEW.ZIP\n", false},
      {"a download directory goes", "sleep 0.02; rm -r FILES/TWO\n", false},
      {"the header changes", "sleep 0.02; echo Other > New.Hdr\n", false},
      {"an area's records change", "sleep 0.02; cp TWO.dir ONE.dir\n", false},
      {"the archive goes into a download directory", "sleep 0.02; echo zip > FILES/TWO/$1\n", true},
      {"an old file arrives, on no line of the list",
       "sleep 0.02; echo x > FILES/TWO/oldgone.zip\n", true},
      {"a file not shown arrives", "sleep 0.02; echo x > FILES/ONE/unshown.zip\n", true},
      {"a hidden file arrives", "sleep 0.02; echo x > FILES/ONE/.added.zip\n", true},
      {"the lists and the archive go into a download directory", "sleep 0.02; echo zip > \"$1\"\n",
       true, true},
      {"a file arrives there too", "sleep 0.02; echo x > homegone.zip\n", false, true},
      {"two areas share a directory", "", true, false, true},
      {"a file arrives for the second of them", "sleep 0.02; echo x > FILES/TWO/late.zip\n", false,
       false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome both = BothLists(c.script, c.home, c.shared);
    EXPECT_EQ(both.ended.status, 0);
    EXPECT_EQ(both.prepared, c.prepared);
    EXPECT_EQ(both.recent, SeparateRuns(c.script, c.home, c.shared));
  }
}

// A sorted run checks the answers again in the order it noted them.
TEST_F(PreparedListTest, SortedRecentListIsThatOfTwoRuns) {
  const struct {
    std::vector<std::string> sort;
    std::string script;
    bool prepared;
  } cases[] = {
      {{"--sort=name"}, "", true},
      {{"--sort=size", "--reverse"}, "", true},
      {{"--sort=date"}, "sleep 0.02; echo x > FILES/TWO/added.zip\n", false},
      {{"--sort=name", "--reverse"}, "sleep 0.02; rm FILES/ONE/NEW.ZIP\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sort[0] + " " + c.script);
    Outcome both = BothLists(c.script, false, true, c.sort);
    EXPECT_EQ(both.ended.status, 0);
    EXPECT_EQ(both.prepared, c.prepared);
    EXPECT_EQ(both.recent, SeparateRuns(c.script, false, true, c.sort));
  }
}

TEST_F(PreparedListTest, AreaFileGoneBeforeTheRecentRunIsReported) {
  PreparedSite site("rm uploads.dat\n");
  listtest::Ended ended = site.Run({"-M", "-N"});
  EXPECT_EQ(ended.status, 2);
  ASSERT_EQ(ended.told.size(), 1u);
  EXPECT_EQ(ended.told[0], "Error, file: uploads.dat\nFile not found");
  EXPECT_TRUE(fixture::Exists(site.root / "Pelorin.Lst"));
  EXPECT_FALSE(fixture::Exists(site.root / "Pelorin.New"));
  // No temporary file is left: only the BBS, the setup, the script, the
  // Master list.
  EXPECT_EQ(fixture::ListDir(site.root.path()),
            (std::vector<std::string>{"FILES", "New.Hdr", "ONE.dir", "PELORIN.CFG", "Pelorin.Lst",
                                      "THREE.dir", "TWO.dir", "pack.sh", "status.dat"}));
}

TEST_F(PreparedListTest, RecentListThatCannotBeCreatedFailsBeforeTheMasterList) {
  PreparedSite site("");
  site.config.RecentFile.assign("NOWHERE\\Pelorin.New");
  site.Build();
  listtest::Ended ended = site.Run({"-M", "-N"});
  EXPECT_EQ(ended.status, 3);
  EXPECT_FALSE(fixture::Exists(site.root / "Pelorin.Lst"));
}

TEST_F(PreparedListTest, InputsChangedJustBeforeTheRunAreNotTrusted) {
  SetPreparedListSettle(3'000'000'000);  // the fixture was written just now
  Outcome both = BothLists("");
  EXPECT_EQ(both.ended.status, 0);
  EXPECT_FALSE(both.prepared);
  EXPECT_EQ(both.recent, SeparateRuns(""));
}

// The Recent list's web outputs follow the Recent list: put in place with it
// when the prepared list holds, made anew with it when a file that a line
// names went between the lists.
TEST_F(PreparedListTest, WebOutputsFollowTheRecentList) {
  const struct {
    const char* script;
    bool prepared;
    const char* status;
  } cases[] = {{"", true, "online"}, {"rm FILES/ONE/NEW.ZIP\n", false, "offline"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    PreparedSite site(c.script);
    const std::vector<std::string> web = {"--recent-json=new.json", "--recent-html=new.html"};
    std::vector<std::string> both = {"-M", "-N"};
    both.insert(both.end(), web.begin(), web.end());
    ASSERT_EQ(site.Run(both).status, 0);
    EXPECT_EQ(RecentWasPrepared(), c.prepared);
    const std::string json = site.Read("new.json"), html = site.Read("new.html");
    EXPECT_NE(json.find(std::string("{\"name\":\"NEW.ZIP\",\"size\":384,\"status\":\"") + c.status +
                        "\""),
              std::string::npos)
        << json;
    std::vector<std::string> alone = {"-N"};
    alone.insert(alone.end(), web.begin(), web.end());
    ASSERT_EQ(site.Run(alone).status, 0);
    EXPECT_EQ(site.Read("new.json"), json);
    EXPECT_EQ(site.Read("new.html"), html);
  }
}

}  // namespace

// The setup loaded in-process, both lists made one after the other with a
// change of the settings or the selection in between (as the setup screens
// can make one): the Recent list is always that of its own run.
TEST_F(PreparedListTest, ChangeBetweenTheListsIsNeverHidden) {
  const struct {
    const char* what;
    void (*change)();
    bool batch;
    bool prepared;
  } cases[] = {
      {"batch, nothing changes", [] {}, true, true},
      {"batch, Days recent changes", [] { Config.DaysRecent.set(3); }, true, false},
      {"batch, Show offline changes", [] { Config.ShowOffline = 0; }, true, false},
      {"batch, an area is deselected", [] { AreaTable[1].Selected = 0; }, true, false},
      {"from the screens, nothing changes", [] {}, false, false},
      {"from the screens, Days recent changes", [] { Config.DaysRecent.set(3); }, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PreparedSite site("");
    fixture::ChangeDir cd(site.root.path());
    platform::HeadlessHost host;
    host.today = kMonday4March1991;
    platform::SetHost(&host);
    ConfigFileName = "PELORIN.CFG";
    NewConfig = false;
    MakeMaster = MakeRecent = true;
    LoadSetup();
    PreparedRecent prepared;
    const WebTargets none;
    PanelProgress panel;
    auto make = [&](ListKind kind, bool batch) {
      ListRequest request = RequestFromSetup(RowOf(kind));
      if (batch) {
        request.batch = true;
        request.web = &none;
        request.prepared = &prepared;
        request.prepareRecent = kind == kMasterList;
      }
      return MakeList(request, panel);
    };
    make(kMasterList, c.batch);
    c.change();
    EXPECT_EQ(make(kRecentList, c.batch).usedPrepared, c.prepared);
    std::string recent = site.Read("Pelorin.New");
    make(kRecentList, false);  // a run of its own with the same settings
    EXPECT_EQ(recent, site.Read("Pelorin.New"));
    MakeMaster = MakeRecent = false;
    platform::SetHost(nullptr);
  }
}
