// The real program in a batch run, on a BBS with DOS-style paths.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "lists_fixture.h"
#include "platform/sys/clock.h"

namespace {

namespace fs = std::filesystem;
using fixture::FileData;

// Comparing the modification time as well as the bytes exposes a file that was rewritten with
// identical content.
struct Stamp {
  std::string bytes;
  fs::file_time_type mtime;
  bool operator==(const Stamp&) const = default;
};

// Every file under dir except the program's own outputs, with bytes and mtime.
std::map<std::string, Stamp> Snapshot(const std::string& dir,
                                      const std::vector<std::string>& outputs) {
  std::map<std::string, Stamp> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    // Names are kept relative to dir, so the entries in outputs must be written relative to the
    // same directory.
    std::string name = fs::relative(entry.path(), dir).string();
    if (std::find(outputs.begin(), outputs.end(), name) != outputs.end()) continue;
    files[name] = {fixture::ReadFile(entry.path().string()), entry.last_write_time()};
  }
  return files;
}

FileData File(const std::string& name, const std::string& hostName, int daysOld,
              const platform::Date& today, uint8_t status = 0, bool present = true) {
  FileData f;
  f.name = name;
  f.hostName = hostName;
  // The leading '#' is what listtest::FileLines looks for at the description column to tell file
  // lines from titles and boxes.
  f.description = "#" + name;
  // A block is 128 bytes, so 10 blocks show up as 1280 in the expected lines.
  f.blocks = 10;
  // Dates are counted back from today, so the ages stay the same on whatever day the test runs.
  f.date = listtest::DateBefore(today, daysOld);
  f.status = status;
  f.present = present;
  return f;
}

// The string must not contain a single quote itself, as that would end the quoting early.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

TEST(ListsEndToEnd, BatchRunOfTheProgram) {
  if (std::system("command -v zip >/dev/null && command -v unzip >/dev/null") != 0)
    GTEST_SKIP() << "zip and unzip are needed";
  // The program started below is a separate process that reads the real clock, so the files are
  // dated from that clock instead of a fixed day.
  const platform::Date today = dos::SystemDate();
  fixture::TempDir root;
  const std::string drive = root / "drive-d", home = drive + "/Bbs";

  // The BBS's names are stored in DOS style, in other letter cases than on disk.
  fixture::BbsContent bbs;
  bbs.dataPath = "d:\\bbs\\data\\";
  bbs.hostDataDir = "Data";
  fixture::AreaData util;
  util.name = "Utilities";
  util.dirName = "UTIL";
  util.downloadPath = "D:\\BBS\\FILES\\UTIL\\";
  util.hostDownloadDir = "Files/Util";
  // One file for each outcome: NOTES is recent and goes into both lists, OLD is 400 days old and
  // goes into the Master list only, GONE has no file on disk and NEW has status 1, so neither of
  // these two is listed.
  util.files = {File("NOTES   .TXT", "notes.txt", 5, today), File("OLD.ZIP", "Old.Zip", 400, today),
                File("GONE.ZIP", "", 3, today, 0, false), File("NEW.ZIP", "new.zip", 2, today, 1)};
  fixture::AreaData games = util;
  games.name = "Games";
  games.dirName = "games";
  games.downloadPath = "d:\\Bbs\\Files\\Games\\";
  games.hostDownloadDir = "Files/GAMES";
  games.number = 7;
  games.hostDirFile = "GAMES.DIR";
  games.files = {File("CHESS.ZIP", "CHESS.ZIP", 1, today), File("GO.ZIP", "go.zip", 60, today)};
  bbs.areas = {util, games};
  fixture::BuildBbs(home, bbs);

  ConfigRecord config = fixture::DefaultConfig();
  // The flags are indexed by area number, not by position: Games is the second area but is
  // switched on at index 7.
  config.AreaFlags[0] = config.AreaFlags[7] = 1;
  config.ArchiveCmd.assign("zip -q %1 %2");
  fixture::WriteFile(home + "/PELORIN.CFG", fixture::ConfigBytes(config));
  fixture::WriteFile(home + "/Master.Hdr", "Welcome to the board\r\n");

  const std::vector<std::string> outputs = {"Bbs/Pelorin.Lst", "Bbs/Pelorin.New", "Bbs/Pelorin.Zip",
                                            "Bbs/New.Zip", "Bbs/.pelorin.lock"};
  // Taken after the last set-up file is written, so that any later difference comes from the
  // program.
  const auto before = Snapshot(drive, outputs);
  // Without COMSPEC the archive command goes through /bin/sh, which can run the real zip. The out
  // and err files lie beside the drive directory, not in it, so they stay out of the snapshots.
  std::string command = "cd " + Quote(home) + " && env -u COMSPEC PELORIN_DRIVE_D=" + Quote(drive) +
                        " " + Quote(PELORIN_BINARY) + " -M -N </dev/null >" + Quote(root / "out") +
                        " 2>" + Quote(root / "err");
  int status = std::system(command.c_str());
  // The exit status has a meaning only if the process ended normally and not by a signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << fixture::ReadFile(root / "err");
  EXPECT_EQ(fixture::ReadFile(root / "err"), "");
  const auto after = Snapshot(drive, outputs);
  for (const auto& [name, stamp] : after)
    EXPECT_TRUE(before.count(name) && before.at(name) == stamp) << name << " is new or changed";
  // The loop above finds new and changed files; comparing the sizes also finds deleted ones.
  EXPECT_EQ(after.size(), before.size());

  const std::string master = fixture::ReadFile(home + "/Pelorin.Lst");
  const std::string recent = fixture::ReadFile(home + "/Pelorin.New");
  // The header text takes 20 characters and its line end 2; the last 2 are the blanks that open
  // the title block.
  EXPECT_EQ(master.substr(0, 24), "Welcome to the board\r\n  ");
  EXPECT_EQ(listtest::FileLines(master),
            (std::vector<std::string>{
                "NOTES.TXT       1280 *#NOTES   .TXT", "OLD.ZIP         1280  #OLD.ZIP",
                "CHESS.ZIP       1280 *#CHESS.ZIP", "GO.ZIP          1280  #GO.ZIP"}));
  // The 60-day-old GO.ZIP is missing here and has no star in the Master list. Lines of the recent
  // list carry no star at all.
  EXPECT_EQ(listtest::FileLines(recent),
            (std::vector<std::string>{"NOTES.TXT       1280  #NOTES   .TXT",
                                      "CHESS.ZIP       1280  #CHESS.ZIP"}));
  for (auto [archive, list] :
       {std::pair{"Pelorin.Zip", "Pelorin.Lst"}, {"New.Zip", "Pelorin.New"}}) {
    std::string unzip = "cd " + Quote(home) + " && unzip -p " + archive + " " + list + " >" +
                        Quote(root / "unzipped");
    ASSERT_EQ(std::system(unzip.c_str()), 0) << archive;
    EXPECT_EQ(fixture::ReadFile(root / "unzipped"), fixture::ReadFile(home + "/" + list))
        << archive;
  }

  // The same run in-process writes the same lists.
  fs::remove(home + "/Pelorin.Lst");
  // With both lists gone, the comparison at the end can only succeed on files written by the
  // second run.
  fs::remove(home + "/Pelorin.New");
  ::setenv("PELORIN_DRIVE_D", drive.c_str(), 1);
  ::setenv("COMSPEC", "/bin/true", 1);
  {
    fixture::ChangeDir cd(home);
    platform::HeadlessHost host;
    // The same date as the files were made from, so the ages match those of the first run. COMSPEC
    // is /bin/true here, so the archive step succeeds without packing anything.
    host.today = today;
    platform::SetHost(&host);
    EXPECT_EQ(RunProgram({"-M", "-N"}), 0);
    // The host is a local object, so the global pointer has to be cleared before the block ends.
    platform::SetHost(nullptr);
  }
  ::unsetenv("PELORIN_DRIVE_D");
  ::unsetenv("COMSPEC");
  EXPECT_EQ(fixture::ReadFile(home + "/Pelorin.Lst"), master);
  EXPECT_EQ(fixture::ReadFile(home + "/Pelorin.New"), recent);
}

// The nightly run as README gives it: lists in a directory of their own,
// named the DOS way, packed by a real zip; each archive holds its list under
// the list's own name.
TEST(ListsEndToEnd, ZipPacksListsInADirectory) {
  if (std::system("command -v zip >/dev/null && command -v unzip >/dev/null") != 0)
    GTEST_SKIP() << "zip and unzip are needed";
  listtest::Site site;
  site.AddArea("One", "ONE").files.resize(2);
  // The -j option drops the directory, so the entry is stored as Pelorin.Lst and not as
  // lists/Pelorin.Lst.
  site.config.ArchiveCmd.assign("zip -jq %1 %2");
  site.config.MasterFile.assign("lists\\Pelorin.Lst");
  site.config.MasterArc.assign("lists\\Pelorin.Zip");
  site.config.RecentFile.assign("lists\\Pelorin.New");
  site.config.RecentArc.assign("lists\\New.Zip");
  site.Build();
  fixture::MakeDirs(site.root / "lists");
  std::string command = "cd " + Quote(site.root.path()) + " && env -u COMSPEC " +
                        Quote(PELORIN_BINARY) + " -M -N </dev/null >out 2>err";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << site.Read("err");
  EXPECT_EQ(site.Read("err"), "");
  for (auto [archive, list] :
       {std::pair{"Pelorin.Zip", "Pelorin.Lst"}, {"New.Zip", "Pelorin.New"}}) {
    // unzip -Z1 prints one entry name per line, so an exact match also shows that the archive
    // holds nothing else.
    std::string names = "cd " + Quote(site.root / "lists") + " && unzip -Z1 " + archive + " >" +
                        Quote(site.root / "names");
    ASSERT_EQ(std::system(names.c_str()), 0) << archive;
    EXPECT_EQ(site.Read("names"), std::string(list) + "\n") << archive;
  }
}

}  // namespace
