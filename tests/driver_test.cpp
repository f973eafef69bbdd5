/*
 * Runs the command line parser on parameter lists and checks the globals it leaves behind; these
 * outlive a call, so SetRunDefaults comes before every parse.
 */
#include "driver/driver.h"

#include <gtest/gtest.h>

namespace {

struct CommandCase {
  std::vector<std::string> params;
  std::string configName;
  bool master, recent;
};

TEST(ParseCommandLine, Table) {
  // The second character alone picks the switch, in either case, so "xM" and "-MN" set just
  // MakeMaster; the last -C wins, and a bare -C empties the name.
  const CommandCase cases[] = {
      {{}, "PELORIN.CFG", false, false},
      {{"-m"}, "PELORIN.CFG", true, false},
      {{"/M"}, "PELORIN.CFG", true, false},
      {{"xM"}, "PELORIN.CFG", true, false},
      {{"-MASTER"}, "PELORIN.CFG", true, false},
      {{"-MN"}, "PELORIN.CFG", true, false},
      {{"-N", "-M"}, "PELORIN.CFG", true, true},
      {{"-N", "-N"}, "PELORIN.CFG", false, true},
      {{"-cmy.cfg"}, "MY.CFG", false, false},
      {{"-cmy.cfg", "-Cother.cfg"}, "OTHER.CFG", false, false},
      {{"-C"}, "", false, false},
      {{"-C", "MY.CFG"}, "", false, false},
      {{"-X", "-?", "-"}, "PELORIN.CFG", false, false},
      {{"-c\xE1x.cfg"}, "\xE1X.CFG", false, false},
  };
  for (const CommandCase& c : cases) {
    SetRunDefaults();
    ParseCommandLine(c.params);
    std::string joined;
    for (auto& p : c.params) joined += p + " ";
    EXPECT_EQ(ConfigFileName, c.configName) << joined;
    EXPECT_EQ(MakeMaster, c.master) << joined;
    EXPECT_EQ(MakeRecent, c.recent) << joined;
    EXPECT_FALSE(NewConfig);
  }
}

TEST(ParseCommandLine, NameIsCutAt255) {
  SetRunDefaults();
  ParseCommandLine({"-C" + std::string(300, 'a')});
  // The parameter of 302 characters is cut to 255, and dropping "-C" leaves 253.
  EXPECT_EQ(ConfigFileName, std::string(253, 'A'));
}

}  // namespace
