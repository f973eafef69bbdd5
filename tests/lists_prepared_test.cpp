// A batch run with both lists forms the Recent list alongside the Master list
// and keeps it only when nothing it was made from changed in between; either
// way the lists are those of two runs one after the other.
#include <gtest/gtest.h>
#include <unistd.h>

#include "config/config.h"
#include "lists/makelist.h"
#include "lists/prepared.h"
#include "lists_fixture.h"

namespace {

using fixture::FileSpec;
using listtest::DateBefore;
using listtest::kMonday4March1991;
using listtest::Site;

FileSpec File(const std::string& name, int age, uint8_t status = 0, bool present = true) {
  FileSpec f;
  f.name = name;
  f.description = "#" + name;
  f.blocks = 3;
  f.date = DateBefore(kMonday4March1991, age);
  f.status = status;
  f.present = present;
  return f;
}

// A site with recent and old, online and offline, validated and not files,
// a header, and an archiver script that may change things between the runs.
struct PreparedSite : Site {
  explicit PreparedSite(const std::string& script) {
    config.ShowOffline = 1;
    config.RecentHeader.assign("New.Hdr");
    config.ArchiveCmd.assign("sh pack.sh %1 %2");
    auto& a = AddArea("First", "ONE");
    a.files = {File("NEW.ZIP", 2), File("OLD.ZIP", 90), File("GONE.ZIP", 1, 0, false),
               File("LATER.ZIP", 1, 1)};
    auto& b = AddArea("Second", "TWO");
    b.files = {File("ALSO.ZIP", 5), File("ADDED.ZIP", 3, 0, false)};
    AddArea("Nothing recent", "THREE").files = {File("ANCIENT.ZIP", 400)};
    Build();
    fixture::WriteFile(root / "New.Hdr", "Fresh files\r\n");
    fixture::WriteFile(root / "pack.sh", "[ \"$1\" = Pelorin.Zip ] || exit 0\n" + script);
  }
};

class PreparedListTest : public ::testing::Test {
 protected:
  void SetUp() override { SetPreparedListSettle(0); }
  void TearDown() override { SetPreparedListSettle(3'000'000'000); }
};

// The Recent list of "-M -N" against the one a run of its own makes after the
// same archiver ran.
struct Outcome {
  listtest::Ended ended;
  std::string recent;
  bool prepared;
};

Outcome BothLists(const std::string& script) {
  PreparedSite site(script);
  Outcome o;
  o.ended = site.Run({"-M", "-N"});
  o.prepared = RecentWasPrepared();
  o.recent = site.Read("Pelorin.New");
  return o;
}

std::string SeparateRuns(const std::string& script) {
  PreparedSite site(script);
  EXPECT_EQ(site.Run({"-M"}).status, 0);
  EXPECT_EQ(site.Run({"-N"}).status, 0);
  return site.Read("Pelorin.New");
}

TEST_F(PreparedListTest, RecentListIsThatOfTwoRuns) {
  const struct {
    const char* what;
    std::string script;
    bool prepared;
  } cases[] = {
      {"nothing changes", "", true},
      {"a file arrives", "sleep 0.02; echo x > FILES/TWO/added.zip\n", false},
      {"the header changes", "sleep 0.02; echo Other > New.Hdr\n", false},
      {"an area's records change", "sleep 0.02; cp TWO.dir ONE.dir\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome both = BothLists(c.script);
    EXPECT_EQ(both.ended.status, 0);
    EXPECT_EQ(both.prepared, c.prepared);
    EXPECT_EQ(both.recent, SeparateRuns(c.script));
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

TEST_F(PreparedListTest, RecentListThatCannotBeCreatedFailsAfterTheMasterList) {
  PreparedSite site("");
  site.config.RecentFile.assign("NOWHERE\\Pelorin.New");
  site.Build();
  listtest::Ended ended = site.Run({"-M", "-N"});
  EXPECT_EQ(ended.status, 3);
  EXPECT_TRUE(fixture::Exists(site.root / "Pelorin.Lst"));
}

TEST_F(PreparedListTest, InputsChangedJustBeforeTheRunAreNotTrusted) {
  SetPreparedListSettle(3'000'000'000);  // the fixture was written just now
  Outcome both = BothLists("");
  EXPECT_EQ(both.ended.status, 0);
  EXPECT_FALSE(both.prepared);
  EXPECT_EQ(both.recent, SeparateRuns(""));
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
    MakeList(1, c.batch);
    c.change();
    MakeList(2, c.batch);
    EXPECT_EQ(RecentWasPrepared(), c.prepared);
    std::string recent = site.Read("Pelorin.New");
    MakeList(2);  // a run of its own with the same settings
    EXPECT_EQ(recent, site.Read("Pelorin.New"));
    ForgetPreparedList();
    MakeMaster = MakeRecent = false;
    platform::SetHost(nullptr);
  }
}
