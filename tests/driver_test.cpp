/*
 * Checks how command-line words turn into the run's settings, and what the user is told about
 * words that are misused. ParseCommandLine leaves its results in shared variables such as
 * ConfigFileName and MakeMaster, so each direct call here comes after SetRunDefaults, or settings
 * from an earlier case would leak in. Where the outcome of a run matters as well, a listtest::Site
 * is built and run with Batch, and its status, messages and files are checked.
 */
#include "driver/driver.h"

#include <gtest/gtest.h>

#include "lists_fixture.h"
#include "platform/pc/headless.h"

namespace {

struct CommandCase {
  std::vector<std::string> params;
  std::string configName;
  bool master, recent;
};

// The first character of a short option is not checked ("xM" works like "-M"), the second selects
// the option in either case, and a later -C replaces an earlier one. The value of -C must be in
// the same word: in "-C", "MY.CFG" the second word is not taken as the name. Upper-casing leaves
// the byte E1 as it is.
TEST(ParseCommandLine, Table) {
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

// A word of run-together M and N sets its first letter only, and says so.
TEST(ParseCommandLine, RunTogetherLettersAreTold) {
  const struct {
    std::string param;
    bool master, recent;
    // Expected only when the other letter turns up later in the word, in either case: "-NOMAD" is
    // told for its M, while "-MASTER" has no N and "-CMN" is all file name.
    std::string told;  // empty: nothing
  } cases[] = {
      {"-MN", true, false,
       "pelorin: -MN: only M is read; give each option as its own word (-M -N)"},
      {"/nm", false, true,
       "pelorin: /nm: only N is read; give each option as its own word (/N /M)"},
      {"-MNNM", true, false,
       "pelorin: -MNNM: only M is read; give each option as its own word (-M -N)"},
      {"-MASTER", true, false, ""},
      {"-MM", true, false, ""},
      {"-MNX", true, false,
       "pelorin: -MNX: only M is read; give each option as its own word (-M -N)"},
      {"-Mxn", true, false,
       "pelorin: -Mxn: only M is read; give each option as its own word (-M -N)"},
      {"-NOMAD", false, true,
       "pelorin: -NOMAD: only N is read; give each option as its own word (-N -M)"},
      {"-CMN", false, false, ""},
  };
  for (const auto& c : cases) {
    platform::HeadlessHost host;
    platform::SetHost(&host);
    SetRunDefaults();
    ParseCommandLine({c.param});
    // The host is local to this pass of the loop, so it is detached before it is destroyed; its
    // told list can still be read below.
    platform::SetHost(nullptr);
    EXPECT_EQ(MakeMaster, c.master) << c.param;
    EXPECT_EQ(MakeRecent, c.recent) << c.param;
    EXPECT_EQ(host.told,
              c.told.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.told});
  }
  // The run goes on: the Master list is made.
  listtest::Site site;
  site.AddArea("Area", "AREA").files = {fixture::ListedFile("A.ZIP", "a", 1, "03/01/91")};
  site.Build();
  listtest::Ended ended = site.Batch({"-MN"});
  EXPECT_EQ(ended.status, 0);
  EXPECT_TRUE(fixture::Exists(site.root / "Pelorin.Lst"));
  EXPECT_FALSE(fixture::Exists(site.root / "Pelorin.New"));
}

// A word that begins with "--" and is none of ours ends the run with 1 before
// anything is read or written; so does a value for an option that takes none.
TEST(ParseCommandLine, UnknownLongOptionsAreRefused) {
  const struct {
    std::vector<std::string> params;
    std::string told;
  } cases[] = {
      {{"-M", "--htm=x.html"}, "pelorin: unknown option --htm=x.html\nUsage: pelorin [-M]"},
      {{"-M", "--M"}, "pelorin: unknown option --M\nUsage: pelorin [-M]"},
      {{"--", "-M"}, "pelorin: unknown option --\nUsage: pelorin [-M]"},
      {{"-M", "--htmlx=x.html"}, "pelorin: unknown option --htmlx=x.html\n"},
      {{"-M", "---html=x.html"}, "pelorin: unknown option ---html=x.html\n"},
      {{"-M", "--html=web.html", "--jsno"}, "pelorin: unknown option --jsno\n"},
      {{"-M", "--\x1B[2J"}, "pelorin: unknown option --\\x1B[2J\n"},
      {{"-M", "--version=2"}, "pelorin: --version takes no value"},
      {{"-M", "--help="}, "pelorin: --help takes no value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.told);
    listtest::Site site;
    site.AddArea("Area", "AREA").files = {fixture::ListedFile("A.ZIP", "a", 1, "03/01/91")};
    site.Build();
    // Most rows also hold a valid -M, so a run that wrongly went on could show up as a new file in
    // the second listing.
    std::vector<std::string> before = fixture::ListDir(site.root.path());
    listtest::Ended ended = site.Batch(c.params);
    EXPECT_EQ(ended.status, 1);
    ASSERT_EQ(ended.told.size(), 1u);
    // Matches the start only, so a row may leave out the rest of the usage text.
    EXPECT_EQ(ended.told[0].rfind(c.told, 0), 0u) << ended.told[0];
    EXPECT_EQ(fixture::ListDir(site.root.path()), before);
  }
}

TEST(ParseCommandLine, NameIsCutAt255) {
  SetRunDefaults();
  ParseCommandLine({"-C" + std::string(300, 'a')});
  // The limit counts the whole word: 302 characters are cut to 255, and "-C" takes two of them,
  // leaving 253.
  EXPECT_EQ(ConfigFileName, std::string(253, 'A'));
}

}  // namespace
