// Loading and saving the configuration and the area table.
#include "config/config.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "bbsfixture.h"
#include "driver/driver.h"
#include "platform/dos/errors.h"

namespace {

using fixture::AreaData;
using fixture::BbsContent;

// A BBS of n areas numbered `number(i)`, data in the home directory.
BbsContent Areas(
    int n, uint16_t (*number)(int) = [](int i) { return static_cast<uint16_t>(i); }) {
  BbsContent bbs;
  for (int i = 0; i < n; ++i) {
    AreaData a;
    a.name = "Area " + std::to_string(i);
    a.dirName = "A" + std::to_string(i);
    a.number = number(i);
    a.writeDir = false;
    bbs.areas.push_back(a);
  }
  return bbs;
}

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetRunDefaults();
    // Config is a global that outlives a test; zeroed here, it can only get its defaults from
    // LoadSetup.
    std::memset(&Config, 0, sizeof Config);
  }
  void TearDown() override { ConfigFile.Close(); }
  void Build(const BbsContent& bbs) { fixture::BuildBbs(dir_.path(), bbs); }
  void WriteConfig(const ConfigRecord& c, const std::string& tail = "") {
    fixture::WriteFile(dir_ / "PELORIN.CFG", fixture::ConfigBytes(c) + tail);
  }
  std::string ConfigOnDisk() { return fixture::ReadFile(dir_ / "PELORIN.CFG"); }
  // Runs SaveSetup, giving the error number it stopped with (0 = saved).
  int Save() {
    try {
      SaveSetup();
    } catch (const ProgramEnd& end) {
      return end.status;
    }
    return 0;
  }

  // Declared before cd_, which needs its path; destruction runs in reverse, so cd_ goes while the
  // directory still exists.
  fixture::TempDir dir_;
  fixture::ChangeDir cd_{dir_.path()};
};

TEST_F(ConfigTest, NoConfigFileGivesDefaults) {
  Build(Areas(3));
  LoadSetup();
  EXPECT_TRUE(NewConfig);
  ConfigRecord want = fixture::DefaultConfig();
  EXPECT_EQ(0, std::memcmp(Config.AreaFlags, want.AreaFlags, sizeof want.AreaFlags));
  // Names are compared as text because the default record holds garbage past their length bytes.
  // The fields from DaysRecent up to Reserved are compared as raw bytes.
  for (auto field :
       {&ConfigRecord::MasterArc, &ConfigRecord::MasterFile, &ConfigRecord::MasterHeader,
        &ConfigRecord::RecentArc, &ConfigRecord::RecentFile, &ConfigRecord::RecentHeader,
        &ConfigRecord::ArchiveCmd})
    EXPECT_EQ((Config.*field).str(), (want.*field).str());
  EXPECT_EQ(0, std::memcmp(&Config.DaysRecent, &want.DaysRecent,
                           offsetof(ConfigRecord, Reserved) - offsetof(ConfigRecord, DaysRecent)));
  EXPECT_EQ(Config.MasterArc.str(), "Pelorin.Zip");
  EXPECT_EQ(Config.RecentHeader.str(), "New.Hdr");
  EXPECT_EQ(Config.DaysRecent.get(), 30);
  EXPECT_EQ(Config.BoxBorder, 7);
  for (int i = 0; i <= 2; ++i) EXPECT_EQ(AreaTable[i].Selected, 0);
  EXPECT_FALSE(ConfigFile.IsOpen());
}

TEST_F(ConfigTest, ConfigShorterThanOneRecordCountsAsMissing) {
  Build(Areas(1));
  ConfigRecord c = fixture::DefaultConfig();
  // AreaFlags opens the record, so this byte is among the 1000 kept; the 0 expected below shows
  // that a partial record is not used even in part.
  c.AreaFlags[0] = 1;
  c.DaysRecent.set(99);
  fixture::WriteFile(dir_ / "PELORIN.CFG", fixture::ConfigBytes(c).substr(0, 1000));
  LoadSetup();
  EXPECT_TRUE(NewConfig);
  EXPECT_EQ(Config.DaysRecent.get(), 30);
  EXPECT_EQ(AreaTable[0].Selected, 0);
}

TEST_F(ConfigTest, LongerConfigLoadsFirstRecordAndSavesExactlyOne) {
  Build(Areas(2));
  ConfigRecord c = fixture::DefaultConfig();
  c.DaysRecent.set(14);
  c.AreaFlags[1] = 1;
  WriteConfig(c, std::string(500, 'x'));
  LoadSetup();
  EXPECT_FALSE(NewConfig);
  EXPECT_EQ(Config.DaysRecent.get(), 14);
  EXPECT_EQ(AreaTable[0].Selected, 0);
  EXPECT_EQ(AreaTable[1].Selected, 1);
  ASSERT_EQ(Save(), 0);
  EXPECT_EQ(ConfigOnDisk(), fixture::ConfigBytes(c));
}

// lastArea is the index of the file's last record, not of the last filled entry: 1030 records give
// 1029 while the table ends at 1023. LastArea alone is therefore no bound for indexing AreaTable.
struct TableCase {
  int records;
  int16_t lastArea;
  int filled;
};

TEST_F(ConfigTest, AreaTableFromAreaFile) {
  const TableCase cases[] = {{0, -1, 0}, {3, 2, 3}, {1030, 1029, 1024}};
  for (const TableCase& t : cases) {
    // Records 1024 to 1029 get the numbers 0 to 5, which are valid, so it is the table's size that
    // leaves them out and not their numbers.
    Build(Areas(t.records, [](int i) { return static_cast<uint16_t>(i % 1024); }));
    ConfigRecord c = fixture::DefaultConfig();
    std::memset(c.AreaFlags, 1, sizeof c.AreaFlags);
    WriteConfig(c);
    // With 0 or 3 records entry 5 is not filled, so LoadSetup has to clear what an earlier load
    // left there.
    AreaTable[5].Name = "stale";
    LoadSetup();
    EXPECT_EQ(LastArea, t.lastArea) << t.records;
    for (int i = 0; i < kMaxAreas; ++i) {
      bool filled = i < t.filled;
      ASSERT_EQ(AreaTable[i].Selected, filled ? 1 : 0) << t.records << " entry " << i;
      ASSERT_EQ(AreaTable[i].Name, filled ? "Area " + std::to_string(i) : "") << i;
      if (filled) {
        ASSERT_EQ(AreaTable[i].AreaIndex, i);
      }
    }
    ConfigFile.Close();
  }
}

TEST_F(ConfigTest, MissingAreaFileGivesEmptyTable) {
  Build(Areas(2));
  ::unlink((dir_ / "uploads.dat").c_str());
  LoadSetup();
  EXPECT_EQ(LastArea, -1);
  // Loading takes a missing area file for an empty table, but saving ends with an error.
  EXPECT_EQ(Save(), dos::kFileNotFound);
}

TEST_F(ConfigTest, SelectionBytesDuplicatesAndNumbersOutOfRange) {
  // Records: numbers 4, 7, 4 (duplicate), 1024 and 65535 (no AreaFlags byte).
  static const uint16_t numbers[] = {4, 7, 4, 1024, 65535};
  // The lambda has to convert to a plain function pointer and so can capture nothing, which is why
  // numbers is static.
  Build(Areas(5, [](int i) { return numbers[i]; }));
  ConfigRecord c = fixture::DefaultConfig();
  c.AreaFlags[4] = 2;
  c.AreaFlags[7] = 255;
  c.AreaFlags[1023] = 9;  // an area the BBS no longer lists
  // Taken modulo 1024, the numbers 1024 and 65535 would be 0 and 1023. Both bytes are set, so an
  // index that wrapped would load as selected.
  c.AreaFlags[0] = 1;
  WriteConfig(c);
  LoadSetup();
  // Any non-zero byte loads as 1, here 2 and 255, and both records numbered 4 get the same choice.
  const uint8_t loaded[] = {1, 1, 1, 0, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(AreaTable[i].Selected, loaded[i]) << i;

  AreaTable[0].Selected = 1;  // the later duplicate decides
  AreaTable[2].Selected = 0;
  AreaTable[3].Selected = 1;  // numbers past 1023 store nothing
  AreaTable[4].Selected = 1;
  ASSERT_EQ(Save(), 0);
  // Byte 4 gets 1 from entry 0 and then 0 from entry 2. Byte 7 turns from 255 into 1 because
  // loading had already reduced it, while bytes 0 and 1023 belong to no listed area and stay.
  c.AreaFlags[4] = 0;
  c.AreaFlags[7] = 1;
  EXPECT_EQ(ConfigOnDisk(), fixture::ConfigBytes(c));
}

// The BBS adds and removes areas while the setup is open: every choice stays
// with the area it was made for, and the new area's byte is left as it was.
TEST_F(ConfigTest, SaveKeepsChoicesWithTheirAreasWhenTheAreaFileChanges) {
  static const uint16_t before[] = {10, 11, 12};
  Build(Areas(3, [](int i) { return before[i]; }));
  ConfigRecord c = fixture::DefaultConfig();
  c.AreaFlags[10] = 1;
  c.AreaFlags[13] = 7;  // an area the BBS lists only later
  WriteConfig(c);
  LoadSetup();
  AreaTable[1].Selected = 1;  // area 11 chosen, area 10 dropped
  AreaTable[0].Selected = 0;
  // Now area 11 is gone and area 13 stands first.
  static const uint16_t after[] = {13, 10, 12};
  Build(Areas(3, [](int i) { return after[i]; }));
  ASSERT_EQ(Save(), 0);
  // Choices are stored by the area numbers known at loading, not by position in the new file:
  // entry 0 still means area 10 and entry 1 area 11, though 11 is no longer listed. Byte 13 keeps
  // its 7.
  c.AreaFlags[10] = 0;
  c.AreaFlags[11] = 1;
  EXPECT_EQ(ConfigOnDisk(), fixture::ConfigBytes(c));
}

TEST_F(ConfigTest, RoundTripKeepsReservedBytesAndFieldGarbage) {
  Build(Areas(3));
  ConfigRecord c = fixture::DefaultConfig();  // garbage past every length byte
  c.AreaFlags[500] = 1;                       // not in the area file
  c.ArchiveCmd.assign("zip -q %1 %2");
  WriteConfig(c);
  LoadSetup();
  AreaTable[1].Selected = 1;
  ASSERT_EQ(Save(), 0);
  // One byte is all that may differ from the record written above, so the comparison also covers
  // the reserved bytes and the garbage after each name.
  c.AreaFlags[1] = 1;
  EXPECT_EQ(ConfigOnDisk(), fixture::ConfigBytes(c));
}

TEST_F(ConfigTest, AreaNameCutToForty) {
  BbsContent bbs = Areas(1);
  bbs.areas[0].name = std::string(40, 'N');
  bbs.areas[0].nameLength = 200;  // the length byte claims more than the room
  Build(bbs);
  LoadSetup();
  EXPECT_EQ(AreaTable[0].Name, std::string(40, 'N'));
}

TEST_F(ConfigTest, ReadOnlyConfigLoadsButIsNotReplaced) {
  Build(Areas(1));
  ConfigRecord c = fixture::DefaultConfig();
  c.DaysRecent.set(7);
  WriteConfig(c);
  ::chmod((dir_ / "PELORIN.CFG").c_str(), 0444);
  LoadSetup();
  EXPECT_FALSE(NewConfig);
  EXPECT_EQ(Config.DaysRecent.get(), 7);
  Config.DaysRecent.set(8);
  // A rename over a read-only file needs rights on the directory only, so the file's own mode has
  // to be respected when saving.
  EXPECT_EQ(Save(), dos::kAccessDenied);
  EXPECT_EQ(ConfigOnDisk(), fixture::ConfigBytes(c));
}

TEST_F(ConfigTest, FullDiskLeavesOldConfigWhole) {
  Build(Areas(1));
  ConfigRecord c = fixture::DefaultConfig();
  WriteConfig(c);
  LoadSetup();
  Config.DaysRecent.set(3);
  // The size limit would hold for the rest of the test program, so it is set in a child, which
  // inherits the loaded settings and hands back Save's number as its exit status.
  pid_t pid = ::fork();
  if (pid == 0) {
    // By default this signal kills the process; ignored, it lets the write fail with an error that
    // SaveSetup can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{1000, 1000};  // less than one record
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::_exit(Save());
  }
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  ASSERT_TRUE(WIFEXITED(wstatus));
  EXPECT_EQ(WEXITSTATUS(wstatus), dos::kDiskWriteError);
  EXPECT_EQ(ConfigOnDisk(), fixture::ConfigBytes(c));
  // No temporary file was left behind.
  EXPECT_EQ(fixture::ListDir(dir_.path()),
            (std::vector<std::string>{"PELORIN.CFG", "status.dat", "uploads.dat"}));
}

TEST_F(ConfigTest, WhatIsNotAPlainFileIsNeitherReadNorReplaced) {
  Build(Areas(1));
  ASSERT_EQ(::mkfifo((dir_ / "PIPE.CFG").c_str(), 0666), 0);
  ConfigFileName = "PIPE.CFG";
  // A plain open of a pipe for reading waits for a writer, so a load that did not look at the kind
  // of file first could hang here.
  LoadSetup();
  EXPECT_TRUE(NewConfig);
  EXPECT_EQ(Save(), dos::kAccessDenied);
  struct stat st;
  ASSERT_EQ(::stat((dir_ / "PIPE.CFG").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(ConfigTest, SaveCreatesConfigUnderGivenName) {
  Build(Areas(2));
  ConfigFileName = "MY.CFG";
  LoadSetup();
  EXPECT_TRUE(NewConfig);
  AreaTable[1].Selected = 1;
  ASSERT_EQ(Save(), 0);
  std::string saved = fixture::ReadFile(dir_ / "MY.CFG");
  ASSERT_EQ(saved.size(), kConfigRecordSize);
  // The flag of area n is byte n of the file.
  EXPECT_EQ(saved[1], 1);
  EXPECT_EQ(saved[0], 0);
}

TEST_F(ConfigTest, StatusDatFailuresEndWithTheirNumber) {
  struct Case {
    const char* what;
    int status;
  } cases[] = {{"missing", dos::kFileNotFound},
               {"directory", dos::kAccessDenied},
               {"short", dos::kDiskReadError}};
  for (const Case& k : cases) {
    Build(Areas(1));
    std::string status = dir_ / "status.dat";
    ::unlink(status.c_str());
    // The rmdir at the end of the loop removes this directory, since the next Build writes a file
    // of the same name; on a plain file rmdir merely fails.
    if (std::string(k.what) == "directory") ::mkdir(status.c_str(), 0755);
    if (std::string(k.what) == "short") fixture::WriteFile(status, std::string(5665, '\0'));
    // Stays -1 if LoadSetup returns normally, which matches none of the expected numbers.
    int ended = -1;
    try {
      LoadSetup();
    } catch (const ProgramEnd& end) {
      ended = end.status;
      EXPECT_EQ(end.message.find("Error, file: status.dat"), 0u) << k.what;
      // Both sides are truth values: the text must appear for the missing file and must not appear
      // for the other two.
      EXPECT_EQ(end.message.find("File not found") != std::string::npos,
                k.status == dos::kFileNotFound)
          << k.what;
    }
    EXPECT_EQ(ended, k.status) << k.what;
    ::rmdir(status.c_str());
  }
}

}  // namespace
