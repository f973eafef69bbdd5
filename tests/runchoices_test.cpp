// The choices of one batch run: --days and --areas in place of the saved
// settings, the files of each area sorted, and the report of the files that
// no record names.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <string>
#include <vector>

#include "lists_fixture.h"

namespace {

using fixture::FileData;
using listtest::DateBefore;
using listtest::FileLines;
using listtest::kMonday4March1991;
using listtest::Site;

FileData File(const std::string& name, int age, uint16_t blocks, bool present = true) {
  FileData f = fixture::ListedFile(name, "#" + name, blocks, DateBefore(kMonday4March1991, age));
  f.present = present;
  return f;
}

// Two areas: "First" (index 0) and "Second" (index 1).
struct TwoAreas : Site {
  TwoAreas() {
    AddArea("First", "ONE").files = {File("A.ZIP", 1, 1), File("OLD.ZIP", 40, 2)};
    AddArea("Second", "TWO").files = {File("B.ZIP", 3, 1)};
    Build();
  }
};

// The names on a list's file lines, in order.
std::vector<std::string> Names(const std::string& list) {
  std::vector<std::string> names;
  for (const std::string& line : FileLines(list)) names.push_back(line.substr(0, line.find(' ')));
  return names;
}

// Each refused command line ends with 1 and its reason before anything is
// written (the range of --areas is known once the area file is read).
TEST(RunChoices, BadValuesAreRefused) {
  const struct {
    std::vector<std::string> params;
    std::string told;
  } cases[] = {
      {{"-M", "--days="}, "pelorin: --days=: needs a number of days, 0 to 65535"},
      {{"-M", "--days=-1"}, "pelorin: --days=-1: needs a number of days"},
      {{"-M", "--days=7d"}, "pelorin: --days=7d: needs a number of days"},
      {{"-M", "--days=65536"}, "pelorin: --days=65536: more than 65535 days"},
      {{"-N", "--days=99999999999999999999"}, "pelorin: --days=99999999999999999999: more than"},
      {{"-M", "--areas="}, "pelorin: --areas=: needs area numbers as the Areas screen shows them"},
      {{"-M", "--areas=1,,0"}, "pelorin: --areas=1,,0: needs area numbers"},
      {{"-M", "--areas=0,"}, "pelorin: --areas=0,: needs area numbers"},
      {{"-M", "--areas=0-"}, "pelorin: --areas=0-: needs area numbers"},
      {{"-M", "--areas=0 1"}, "pelorin: --areas=0 1: needs area numbers"},
      {{"-M", "--areas=1-0"}, "pelorin: --areas=1-0: a range runs from the lower number up"},
      {{"-M", "--areas=0,1024"}, "pelorin: --areas=0,1024: areas are numbered 0 to 1023"},
      {{"-M", "--areas=0-5000"}, "pelorin: --areas=0-5000: areas are numbered 0 to 1023"},
      {{"-M", "--areas=0,2"}, "pelorin: --areas names area 2, but the last area is 1"},
      {{"-M", "--sort=age"}, "pelorin: --sort=age: sorts by name, date or size"},
      {{"-M", "--sort="}, "pelorin: --sort=: sorts by name, date or size"},
      {{"-M", "--reverse"}, "pelorin: --reverse turns the order of --sort"},
      {{"-M", "--sort=name", "--reverse=1"}, "pelorin: --reverse takes no value"},
      {{"-M", "--orphans="}, "pelorin: --orphans needs a file name"},
      {{"--days=5"}, "pelorin: --days, --areas, --sort, --reverse and --orphans shape a batch run"},
      {{"--sort=name"}, "pelorin: --days, --areas, --sort, --reverse and --orphans shape"},
      {{"-M", "--orphans=uploads.dat"}, "Runtime error 5"},
      {{"-M", "--orphans=Pelorin.Lst"}, "Runtime error 5"},
      {{"-M", "--html=web.html", "--orphans=WEB.HTML"}, "Runtime error 5"},
      {{"-M", "--orphans=nowhere/report.txt"}, "Runtime error 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.told);
    TwoAreas site;
    std::vector<std::string> before = fixture::ListDir(site.root.path());
    listtest::Ended ended = site.Batch(c.params);
    EXPECT_NE(ended.status, 0);
    if (c.told.starts_with("pelorin:")) {
      EXPECT_EQ(ended.status, 1);
    }
    ASSERT_FALSE(ended.told.empty());
    EXPECT_NE(ended.told.back().find(c.told), std::string::npos) << ended.told.back();
    EXPECT_EQ(fixture::ListDir(site.root.path()), before);
  }
}

// Without a configuration file there is no batch run to shape.
TEST(RunChoices, RefusedWithoutConfiguration) {
  TwoAreas site;
  std::remove((site.root / "PELORIN.CFG").c_str());
  listtest::Ended ended = site.Batch({"-M", "--days=3"});
  EXPECT_EQ(ended.status, 1);
  ASSERT_FALSE(ended.told.empty());
  EXPECT_NE(ended.told.back().find("no batch run: configuration file PELORIN.CFG"),
            std::string::npos);
  EXPECT_FALSE(fixture::Exists(site.root / "Pelorin.Lst"));
}

// --days and --areas take the place of DaysRecent and the selection for the
// run, and the configuration file stays as it was.
TEST(RunChoices, DaysAndAreasForThisRunOnly) {
  const struct {
    std::vector<std::string> params;
    std::string ageLine;  // of the Recent list
    std::vector<std::string> recent;
  } cases[] = {
      {{}, "less than 30 days", {"A.ZIP", "B.ZIP"}},
      {{"--days=2"}, "less than 2 days", {"A.ZIP"}},
      {{"--DAYS=0"}, "less than 0 days", {}},
      {{"--days=65535"}, "less than 65535 days", {"A.ZIP", "OLD.ZIP", "B.ZIP"}},
      {{"--areas=1"}, "less than 30 days", {"B.ZIP"}},
      {{"--areas=1,0", "--days=50"}, "less than 50 days", {"A.ZIP", "OLD.ZIP", "B.ZIP"}},
      {{"--areas=0-0,0"}, "less than 30 days", {"A.ZIP"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ageLine);
    TwoAreas site;
    std::string config = site.Read("PELORIN.CFG");
    std::vector<std::string> params = {"-M", "-N"};
    params.insert(params.end(), c.params.begin(), c.params.end());
    ASSERT_EQ(site.Batch(params).status, 0);
    std::string recent = site.Read("Pelorin.New");
    EXPECT_NE(recent.find(c.ageLine), std::string::npos);
    EXPECT_EQ(Names(recent), c.recent);
    EXPECT_EQ(site.Read("PELORIN.CFG"), config);
  }
}

// Sorted areas: ties keep the .dir order, also with --reverse; an offline
// file sorts by its recorded size; every output has the order, the feed
// keeps its own.
TEST(RunChoices, SortOrder) {
  const struct {
    std::vector<std::string> params;
    std::vector<std::string> names;
  } cases[] = {
      {{}, {"b.zip", "C.ZIP", "A.ZIP", "D.ZIP", "ab.zip"}},
      {{"--sort=name"}, {"A.ZIP", "ab.zip", "b.zip", "C.ZIP", "D.ZIP"}},
      {{"--sort=name", "--reverse"}, {"D.ZIP", "C.ZIP", "b.zip", "ab.zip", "A.ZIP"}},
      {{"--sort=date"}, {"A.ZIP", "D.ZIP", "b.zip", "ab.zip", "C.ZIP"}},
      {{"--sort=date", "--reverse"}, {"C.ZIP", "b.zip", "ab.zip", "D.ZIP", "A.ZIP"}},
      {{"--sort=size"}, {"D.ZIP", "b.zip", "A.ZIP", "C.ZIP", "ab.zip"}},
      {{"--reverse", "--sort=Size"}, {"C.ZIP", "ab.zip", "b.zip", "A.ZIP", "D.ZIP"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.names[0] + " " + c.names[1]);
    Site site;
    site.config.ShowOffline = 1;
    // b.zip and ab.zip are of one date; A.ZIP and b.zip of one size,
    // ab.zip and C.ZIP too; D.ZIP is offline and the largest.
    site.AddArea("Mixed", "MIX").files = {File("b.zip", 5, 4), File("C.ZIP", 9, 2),
                                          File("A.ZIP", 1, 4), File("D.ZIP", 2, 8, false),
                                          File("ab.zip", 5, 2)};
    site.Build();
    std::vector<std::string> params = {"-M", "-N", "--json=web.json", "--recent-atom=new.atom"};
    params.insert(params.end(), c.params.begin(), c.params.end());
    ASSERT_EQ(site.Batch(params).status, 0);
    EXPECT_EQ(Names(site.Read("Pelorin.Lst")), c.names);
    std::string json = site.Read("web.json");
    std::size_t at = 0;
    for (const std::string& name : c.names) {
      at = json.find("\"" + name + "\"", at);
      EXPECT_NE(at, std::string::npos) << name;
    }
    // Newest first, the two of one date in the .dir file's order.
    std::string feed = site.Read("new.atom");
    EXPECT_LT(feed.find("<title>A.ZIP"), feed.find("<title>D.ZIP"));
    EXPECT_LT(feed.find("<title>D.ZIP"), feed.find("<title>b.zip"));
    EXPECT_LT(feed.find("<title>b.zip"), feed.find("<title>ab.zip"));
    EXPECT_LT(feed.find("<title>ab.zip"), feed.find("<title>C.ZIP"));
  }
}

// A file's change time at noon of the given day, local time.
void SetDay(const std::string& path, int year, int month, int day) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = 12;
  t.tm_isdst = -1;
  timespec times[2] = {{std::mktime(&t), 0}, {std::mktime(&t), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The report names the files of a selected area's directory that no record
// of any area downloading from it names (another spelling of a name is that
// name), and leaves out this program's own files and hidden ones.
TEST(RunChoices, OrphanReport) {
  Site site;
  site.config.MasterFile.assign("FILES\\ONE\\Pelorin.Lst");
  site.config.MasterArc.assign("FILES\\ONE\\Files.Zip");
  site.AddArea("First", "ONE").files = {File("KEPT.ZIP", 1, 1)};
  // Not selected, in the same directory: its file is named.
  auto& other = site.AddArea("Other", "OTHER");
  other.downloadPath = "FILES\\ONE\\";
  other.hostDownloadDir = "FILES/ONE";
  other.files = {File("THEIRS.ZIP", 1, 1)};
  site.config.AreaFlags[other.number] = 0;
  // Selected, sharing the first one's directory by another name.
  auto& again = site.AddArea("Again", "AGAIN");
  again.downloadPath = "files\\one\\";
  again.hostDownloadDir = "";
  again.files = {File("MISSING.ZIP", 1, 1, false)};
  site.AddArea("Second", "TWO").files = {File("B.ZIP", 1, 1)};
  site.Build();
  const std::string one = site.root / "FILES/ONE/";
  for (const char* name :
       {"kept.zip", "theirs.ZIP", "stray.zip", "Äpfel.txt", "Pelorin.Lst", "files.zip",
        "report.txt", "web.html", ".pelorin.lock", ".Pelorin.Lst.pelorin-77-1.tmp", ".hidden"}) {
    fixture::WriteFile(one + name, "12345");
    SetDay(one + name, 2024, 5, 6);
  }
  fixture::MakeDirs(one + "subdir");
  fixture::WriteFile(site.root / "FILES/TWO/Other.zip", "123");
  SetDay(site.root / "FILES/TWO/Other.zip", 1999, 12, 31);
  ASSERT_EQ(site.Batch({"-N", "--orphans=FILES/ONE/report.txt", "--html=FILES/ONE/web.html", "-M"})
                .status,
            0);
  EXPECT_EQ(site.Read("FILES/ONE/report.txt"),
            "0\tFirst\tstray.zip\t5\t2024-05-06\n"
            "0\tFirst\tÄpfel.txt\t5\t2024-05-06\n"
            "3\tSecond\tOther.zip\t3\t1999-12-31\n"
            "0\tFirst\t2 files no record names\n"
            "2\tAgain\tsee area 0\n"
            "3\tSecond\t1 file no record names\n");
}

}  // namespace
