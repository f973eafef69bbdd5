#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "lists/archiver.h"
#include "lists_fixture.h"
#include "run/run.h"

namespace {

// The first %1 and the first %2 are filled, a repeated one stays as text, and a template that
// lacks either or starts with one is refused. The result is a string of at most 255 characters: "P
// " and 250 letters leave room for three more, so "LIST" ends as "LIS". With 260 letters in front,
// the %2 would lie past the end and the command is refused; with %2 ahead of %1, the list name
// fits and the tail of the letters is lost.
TEST(ListsArchiver, CommandForms) {
  struct Case {
    std::string cmd, arc, list;
    bool runs;
    std::string command;
  } cases[] = {
      {"PACK -a %1 %2", "Pelorin.Zip", "Pelorin.Lst", true, "PACK -a Pelorin.Zip Pelorin.Lst"},
      {"PACK %2 %1", "Pelorin.Zip", "Pelorin.Lst", true, "PACK Pelorin.Lst Pelorin.Zip"},
      {"PACK  -a %1 %2", "A.ZIP", "A.LST", true, "PACK  -a A.ZIP A.LST"},
      {"PACK -a %1 %2 %1", "A.ZIP", "A.LST", true, "PACK -a A.ZIP A.LST %1"},
      {"zip -q %1 %2", "New.Zip", "Pelorin.New", true, "zip -q New.Zip Pelorin.New"},
      // A %2 inside the archive name is the one that gets the list name.
      {"PACK %1 %2", "X%2.ZIP", "L", true, "PACK XL.ZIP %2"},
      {"PACK %1%2", "", "", true, "PACK "},
      {"%1 %2", "A.ZIP", "A.LST", false, ""},
      {"PACK", "A.ZIP", "A.LST", false, ""},
      {"PACK -a %1", "A.ZIP", "A.LST", false, ""},
      {"PACK -a %2", "A.ZIP", "A.LST", false, ""},
      {"", "A.ZIP", "A.LST", false, ""},
      {"P %1%2", std::string(250, 'a'), "LIST", true, "P " + std::string(250, 'a') + "LIS"},
      {"P %1%2", std::string(260, 'a'), "LIST", false, ""},
      {"P %2%1", std::string(260, 'a'), "L", true, "P L" + std::string(252, 'a')},
      {"P %1 %2", "A", std::string(300, 'b'), true, "P A " + std::string(251, 'b')},
  };
  for (const Case& c : cases) {
    // The marker text shows that a refused template leaves the output string as it was.
    ShortString command = "untouched";
    EXPECT_EQ(FormArchiveCommand(c.cmd, c.arc, c.list, command), c.runs) << c.cmd;
    EXPECT_EQ(command, c.runs ? c.command : "untouched") << c.cmd;
  }
}

// The /bin/sh road: the filled command for the sysop's own quotes and
// escapes. A path holds nothing that the shell would read.
TEST(ListsArchiver, ShellCommandForms) {
  struct Case {
    std::string cmd, arc, list;
    bool runs;
    std::string command;
  } cases[] = {
      {"zip -jq %1 %2", "lists/Pelorin.Zip", "lists/Pelorin.Lst", true,
       "zip -jq lists/Pelorin.Zip lists/Pelorin.Lst"},
      {"pack %2 %1", "/srv/a,b+c@d:e%f_g.zip", "B", true, "pack B /srv/a,b+c@d:e%f_g.zip"},
      {"pack %1 %2", "a b.zip", "it's;x", true, R"(pack 'a b.zip' 'it'\''s;x')"},
      {"pack \"%1\" '%2'", "$x`y\"z\\ w", "it's", true, R"(pack "\$x\`y\"z\\ w" 'it'\''s')"},
      {"\"my pack\" %1 %2", "a b", "c", true, R"("my pack" 'a b' c)"},
      {"pack \\%1 \"\\%2\"", "$a b", "$c", true, R"(pack \$'a b' "\$c")"},
      {"pack -a %1 %2", "", "L", true, "pack -a '' L"},
      // A "%2" within a filled path stays a part of it.
      {"pack %1 %2", "x%2.zip", "L", true, "pack x%2.zip L"},
      {"pack -a %1", "A", "L", false, ""},
      {"%1 %2", "A", "L", false, ""},
      {"pack", "A", "L", false, ""},
  };
  for (const Case& c : cases) {
    std::string command = "untouched";
    EXPECT_EQ(FormShellCommand(c.cmd, c.arc, c.list, command), c.runs) << c.cmd;
    EXPECT_EQ(command, c.runs ? c.command : "untouched") << c.cmd;
  }
}

// A placeholder where the shell reads a name as a command line again is
// refused; the sysop's ordinary shapes, quotes and separators are not.
TEST(ListsArchiver, PlaceholderReadAgainIsRefused) {
  const std::string sub = "inside $(...), where the shell";
  const std::string back = "inside backquotes, where the shell";
  struct Case {
    std::string cmd, refused;  // refused: the placeholder and why, empty when it runs
  } cases[] = {
      {"./rec \"$(echo \"%1\")\" %2", "%1 stands " + sub},
      {"./rec \"$(basename %1)\" %2", "%1 stands " + sub},
      {"./rec %1 $(cat %2)", "%2 stands " + sub},
      {"./rec $((%1)) %2", "%1 stands " + sub},
      {"./rec `basename %1` %2", "%1 stands " + back},
      {"./rec \"`echo '%1'`\" %2", "%1 stands " + back},
      {"eval zip %1 %2", "%1 stands in a command with eval, which"},
      {"sh -c \"zip %1 %2\"", "%1 stands in a command with sh, which"},
      {"/bin/sh -c 'zip %1 %2'", "%1 stands in a command with /bin/sh, which"},
      {"\"s\"h -c 'zip %1 %2'", "%1 stands in a command with sh, which"},
      {"nice sh -c \"zip %1 %2\"", "%1 stands in a command with sh, which"},
      {"env bash -c \"zip %1 %2\"", "%1 stands in a command with bash, which"},
      {"cd d && dash -c \"zip %2 %1\"", "%2 stands in a command with dash, which"},
      {"true; su bbs -c \"zip %1 %2\"", "%1 stands in a command with su, which"},
      {"ssh host zip %1 %2", "%1 stands in a command with ssh, which"},
      {"echo %1 %2 | sh", "%1 stands in a command with sh, which"},
      {"zip %1 %2|bash", "%1 stands in a command with bash, which"},
      {"sh -e pack.sh %1 %2", "%1 stands in a command with sh, which"},
      {"zip -jq %1 %2", ""},
      {"./rec \"%1\" '%2'", ""},
      {"./rec '$(%1)' \\`%2", ""},
      {"cd dir && zip %1 %2", ""},
      {"sh -c true; zip %1 %2", ""},
      {"sh pack.sh %1 %2", ""},
      {"nice -n 9 /bin/bash \"pack.sh\" %1 %2 | tee log", ""},
      {"zip %1 %2 || sh fail.sh", ""},
      {"zip %1 %2 >sh # | sh", ""},
      {"./rec \"$(date)\" `date` %1 %2", ""},
      {"./rec \"$HOME/%1\" %2", ""},
      {"\"$HOME/pack\" %1 %2", ""},
      {"SHELL=/bin/sh zip %1 %2", ""},
      {"timeout --foreground 300 zip -jq %1 %2", ""},
      {"sh %1", ""},  // no %2: nothing runs anyway
  };
  for (const Case& c : cases) {
    std::string expected;
    if (!c.refused.empty())
      expected =
          "Archiver not run: " + c.refused + " reads a name as a command line again: " + c.cmd;
    EXPECT_EQ(ShellRefusal(c.cmd), expected) << c.cmd;
  }
}

// A site of one file whose Master list is packed into arc by cmd, with a
// recording script (recorder) that writes its arguments, counted, into
// argv.txt.
struct ArchiverSite : listtest::Site {
  ArchiverSite(const std::string& cmd, const std::string& arc, const std::string& recorder) {
    AddArea("One", "ONE").files.resize(1);
    config.ArchiveCmd.assign(cmd);
    config.MasterArc.assign(arc);
    Build();
    fixture::WriteFile(root / recorder, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >argv.txt\n");
    ::chmod((root / recorder).c_str(), 0755);
  }
};

// A refused command is not run: a failed archiver, whatever the names hold.
TEST(ListsArchiver, RefusedCommandIsNotRun) {
  ArchiverSite site("sh rec.sh \"$(echo \"%1\")\" %2", "$(touch X).zip", "rec.sh");
  ::unsetenv("COMSPEC");
  listtest::Ended ended = site.Run({"-M"});
  EXPECT_FALSE(fixture::Exists(site.root / "X"));
  EXPECT_FALSE(fixture::Exists(site.root / "argv.txt"));
  EXPECT_TRUE(fixture::Exists(site.root / "Pelorin.Lst"));
  EXPECT_EQ(ended.status, kArchiverFailedStatus);
  std::string refusal = ShellRefusal(site.config.ArchiveCmd.str());
  EXPECT_FALSE(refusal.empty());
  EXPECT_EQ(ended.told, std::vector<std::string>{refusal});
}

// With COMSPEC set, the interpreter gets the DOS command tail: "/c" and the
// command with the names as the configuration holds them, then " >nul".
TEST(ListsArchiver, ComspecGetsTheDosCommandTail) {
  ArchiverSite site("PACK -a %1 %2", "LISTS\\ALL.ZIP", "interp.sh");
  ::setenv("COMSPEC", (site.root / "interp.sh").c_str(), 1);
  listtest::Ended ended = site.Run({"-M"});
  ::unsetenv("COMSPEC");
  EXPECT_EQ(ended.status, 0);
  EXPECT_EQ(site.Read("argv.txt"), "2\n/c\nPACK -a LISTS\\ALL.ZIP Pelorin.Lst >nul\n");
}

// What the archiver gets, through the real /bin/sh, in a batch run: the
// host paths of the archive and of the list just written, as words of
// their own, whatever the names and the quotes around their placeholders.
TEST(ListsArchiver, ArchiverGetsTheHostPaths) {
  // In the double-quote case the backslash in the archive name is a DOS separator, so the quote
  // mark after it begins the file name in the directory "a b$HOME". A name with a leading dash is
  // expected with "./" before it, which keeps an archiver from reading it as an option.
  struct Case {
    const char* what;
    std::string cmd, arc, list;
    std::vector<std::string> dirs, files;  // made under the root first
    std::string drive;                     // PELORIN_DRIVE_C under the root, when set
    std::vector<std::string> argv;         // what the archiver got ("@" stands for the root)
  } cases[] = {
      {"plain",
       "sh rec.sh %1 %2",
       "Pelorin.Zip",
       "Pelorin.Lst",
       {},
       {},
       "",
       {"Pelorin.Zip", "Pelorin.Lst"}},
      {"relative with backslashes",
       "sh rec.sh %1 %2",
       "lists\\Pelorin.Zip",
       "lists\\Pelorin.Lst",
       {"lists"},
       {},
       "",
       {"lists/Pelorin.Zip", "lists/Pelorin.Lst"}},
      {"on a mapped drive",
       "sh rec.sh %1 %2",
       "C:\\BBS\\LISTS\\ALL.ZIP",
       "C:\\BBS\\LISTS\\ALL.LST",
       {"dosc/bbs/Lists"},
       {},
       "dosc",
       {"@/dosc/bbs/Lists/ALL.ZIP", "@/dosc/bbs/Lists/ALL.LST"}},
      {"existing in another case",
       "sh rec.sh %1 %2",
       "Pelorin.Zip",
       "Pelorin.Lst",
       {},
       {"PELORIN.ZIP", "PELORIN.LST"},
       "",
       {"PELORIN.ZIP", "PELORIN.LST"}},
      {"shell-special names",
       "sh rec.sh %1 %2",
       "a b$HOME.zip",
       "it's;x`y`.lst",
       {},
       {},
       "",
       {"a b$HOME.zip", "it's;x`y`.lst"}},
      {"in the sysop's double quotes",
       "sh rec.sh \"%1\" \"%2\"",
       "a b$HOME\\\".zip",
       "it's;x`y`.lst",
       {"a b$HOME"},
       {},
       "",
       {"a b$HOME/\".zip", "it's;x`y`.lst"}},
      {"in the sysop's single quotes",
       "sh rec.sh '%1' '%2'",
       "a b$HOME.zip",
       "it's;x`y`.lst",
       {},
       {},
       "",
       {"a b$HOME.zip", "it's;x`y`.lst"}},
      {"a name that looks like an option",
       "sh rec.sh %1 %2",
       "-rf.zip",
       "-x.lst",
       {},
       {},
       "",
       {"./-rf.zip", "./-x.lst"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    listtest::Site site;
    site.AddArea("One", "ONE").files.resize(1);
    // The settings have to be in place before Build, which writes the configuration file from
    // them.
    site.config.ArchiveCmd.assign(c.cmd);
    site.config.MasterArc.assign(c.arc);
    site.config.MasterFile.assign(c.list);
    site.Build();
    fixture::WriteFile(site.root / "rec.sh", "printf '%s\\n' \"$#\" \"$@\" >argv.txt\n");
    for (const std::string& d : c.dirs) fixture::MakeDirs(site.root / d);
    // These files exist in capitals before the run, so the archiver must be given their names as
    // they are on disk, not as configured.
    for (const std::string& f : c.files) fixture::WriteFile(site.root / f, "old\r\n");
    if (!c.drive.empty()) ::setenv("PELORIN_DRIVE_C", (site.root / c.drive).c_str(), 1);
    ::unsetenv("COMSPEC");
    listtest::Ended ended = site.Run({"-M"});
    ::unsetenv("PELORIN_DRIVE_C");
    EXPECT_EQ(ended.status, 0);
    EXPECT_TRUE(ended.told.empty());
    std::string expected = std::to_string(c.argv.size()) + "\n";
    // Taken by copy, since the root is known only now and replaces the "@": "@/dosc/bbs" becomes
    // the temporary path followed by "/dosc/bbs".
    for (std::string arg : c.argv) {
      if (arg[0] == '@') arg = site.root.path() + arg.substr(1);
      expected += arg + "\n";
    }
    EXPECT_EQ(site.Read("argv.txt"), expected);
  }
}

// A filled command past 255 characters is neither cut nor run: a failed
// archiver, told with its length and its whole command.
TEST(ListsArchiver, CommandTooLongIsNotRun) {
  listtest::Site site;
  site.AddArea("One", "ONE").files.resize(1);
  // Were this command run, it would leave a file named "ran" in the root, which is looked for
  // below.
  site.config.ArchiveCmd.assign("touch ran %1 %2");
  site.config.MasterArc.assign("C:\\ALL.ZIP");
  site.config.MasterFile.assign("C:\\ALL.LST");
  site.Build();
  // Two directory names of 120 characters each stay within the usual limit for one name, yet make
  // the command long enough. The path occurs twice, so even without the root the command has 10 +
  // 249 + 1 + 249 = 509 characters.
  const std::string drive = site.root / (std::string(120, 'd') + "/" + std::string(120, 'e'));
  fixture::MakeDirs(drive);
  ::setenv("PELORIN_DRIVE_C", drive.c_str(), 1);
  ::unsetenv("COMSPEC");
  listtest::Ended ended = site.Run({"-M"});
  ::unsetenv("PELORIN_DRIVE_C");
  const std::string command = "touch ran " + drive + "/ALL.ZIP " + drive + "/ALL.LST";
  ASSERT_GT(command.size(), 255u);
  EXPECT_EQ(ended.status, kArchiverFailedStatus);
  EXPECT_EQ(ended.told, std::vector<std::string>{"Archiver not run: its command is " +
                                                 std::to_string(command.size()) +
                                                 " characters long, more than 255: " + command});
  EXPECT_EQ(LastArchiverFailure, ended.told.at(0));
  EXPECT_FALSE(fixture::Exists(site.root / "ran"));
  // The list is written before the archiver's turn comes, so it is there even though the archiver
  // failed.
  EXPECT_TRUE(fixture::Exists(drive + "/ALL.LST"));
}

}  // namespace
