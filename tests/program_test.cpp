// The whole program, run in-process on the headless host.
#include "program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "bbsfixture.h"
#include "config/config.h"
#include "driver/driver.h"

namespace {

using fixture::RunHeadless;

// The runs happen in this process, so a test checks the returned status, the messages the host
// collected, and globals such as NewConfig that the run leaves set.
class ProgramTest : public ::testing::Test {
 protected:
  void BuildBbs() {
    fixture::BbsContent bbs;
    fixture::AreaData a;
    a.files = {};
    bbs.areas = {a};
    fixture::BuildBbs(dir_.path(), bbs);
  }
  void WriteConfig() {
    fixture::WriteFile(dir_ / "PELORIN.CFG", fixture::ConfigBytes(fixture::DefaultConfig()));
  }
  // A run without a terminal (and so without the setup screens).
  int RunWithoutTerminal(const std::vector<std::string>& params) {
    // The host lives on this stack frame, so it is unregistered before the return, and its
    // messages are copied to told_ to outlast it.
    platform::HeadlessHost host(false);
    platform::SetHost(&host);
    int status = RunProgram(params);
    platform::SetHost(nullptr);
    told_ = host.told;
    return status;
  }
  // Declared before cd_, whose initializer uses its path; members are destroyed in reverse, so cd_
  // goes first.
  fixture::TempDir dir_;
  fixture::ChangeDir cd_{dir_.path()};
  std::vector<std::string> told_;
};

TEST_F(ProgramTest, StatusDatMissingIsReportedWithItsNumber) {
  fixture::ProgramRun run = RunHeadless({});
  EXPECT_EQ(run.status, 2);
  ASSERT_EQ(run.told.size(), 1u);
  EXPECT_EQ(run.told[0], "Error, file: status.dat\nFile not found");
  EXPECT_EQ(fixture::ListDir(dir_.path()), std::vector<std::string>{});
}

// A directory under the file's name is refused even when the tests run as root, whom permission
// bits would not stop.
TEST_F(ProgramTest, StatusDatRefusedShowsOnlyTheFirstLine) {
  ::mkdir((dir_ / "status.dat").c_str(), 0755);
  fixture::ProgramRun run = RunHeadless({"-M"});
  EXPECT_EQ(run.status, 5);
  ASSERT_EQ(run.told.size(), 1u);
  EXPECT_EQ(run.told[0], "Error, file: status.dat");
}

TEST_F(ProgramTest, ReadOnlyBbsAndConfigRunTheBatch) {
  BuildBbs();
  WriteConfig();
  // The modes change last, since the files must be written first.
  for (const char* name : {"status.dat", "uploads.dat", "PELORIN.CFG"})
    ::chmod((dir_ / name).c_str(), 0444);
  fixture::ProgramRun run = RunHeadless({"-M"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.told.empty());
  EXPECT_FALSE(NewConfig);
  EXPECT_TRUE(MakeMaster);
}

TEST_F(ProgramTest, BatchWithoutConfigTurnsInteractive) {
  BuildBbs();
  // No keys scripted: the menu gets the zero word of Ctrl+Break and returns.
  fixture::ProgramRun run = RunHeadless({"-M", "-N"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(NewConfig);
  // No PELORIN.CFG and no list file: the run that turned interactive has saved nothing.
  EXPECT_EQ(fixture::ListDir(dir_.path()),
            (std::vector<std::string>{"AREA.dir", "status.dat", "uploads.dat"}));
}

TEST_F(ProgramTest, InteractiveRunNeedsATerminal) {
  BuildBbs();
  WriteConfig();
  // Data and configuration are both in place, so only the missing terminal is left to refuse the
  // run.
  EXPECT_EQ(RunWithoutTerminal({}), 1);
  ASSERT_EQ(told_.size(), 1u);
  EXPECT_NE(told_[0].find("need a terminal"), std::string::npos);
}

TEST_F(ProgramTest, NamesFromTheBbsReachStderrEscaped) {
  fixture::BbsContent bbs;
  bbs.dataPath = "\x1B[2J\n\xE1\\";  // an escape sequence, a line break, a cp437 sharp s
  fixture::BuildBbs(dir_.path(), bbs);
  WriteConfig();
  fixture::ProgramRun run = RunHeadless({"-M"});
  EXPECT_EQ(run.status, 3);
  ASSERT_EQ(run.told.size(), 1u);
  // Control bytes come out as visible text, 1B as \x1B and the line break as \x0A, while E1
  // becomes a real sharp s and the backslash stays single.
  EXPECT_EQ(run.told[0], "Error, file: \\x1B[2J\\x0A\u00DF\\uploads.dat");
}

TEST_F(ProgramTest, BatchWithoutConfigAndTerminalSaysWhy) {
  BuildBbs();
  // The name is attached to -C and is reported in capitals.
  EXPECT_EQ(RunWithoutTerminal({"-Cnone.cfg", "-M"}), 1);
  ASSERT_EQ(told_.size(), 1u);
  EXPECT_NE(told_[0].find("configuration file NONE.CFG not found"), std::string::npos);
}

TEST_F(ProgramTest, EmptyConfigNameMeansTheDefaultFile) {
  BuildBbs();
  WriteConfig();
  // The -M after the bare -C still counts as its own option, not as the file name.
  fixture::ProgramRun run = RunHeadless({"-C", "-M"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ConfigFileName, "PELORIN.CFG");
  EXPECT_FALSE(NewConfig);
}

}  // namespace
