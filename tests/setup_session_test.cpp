// Whole setup sessions of the real program in a real 80 x 25 terminal (a tmux
// pane): keys go in through tmux, the screen is read back after every step,
// and what the session leaves behind (the configuration file, the lists, the
// exit status and the tty modes) is checked at the end.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bbsfixture.h"
#include "tmux_fixture.h"

namespace {

using namespace tmuxtest;

constexpr milliseconds kWait(20000);  // a loaded machine may be slow; nothing here is timed

std::string Shade(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "░";
  return s;
}

// The characters of a captured line from a 1-based column on (the line is
// UTF-8; every cell holds one character).
std::string Cells(const std::string& line, int column, int count) {
  std::string out;
  int col = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    unsigned char c = line[i];
    if ((c & 0xC0) == 0x80) continue;
    ++col;
    if (col < column) continue;
    if (col >= column + count) break;
    size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    out += line.substr(i, len);
  }
  return out;
}

// The program in a pane, run in the BBS directory.
class SessionPane : public Pane {
 public:
  explicit SessionPane(const std::string& dir)
      : Pane(dir, "'" PELORIN_BINARY "' 2> stderr", "xterm-256color", "C.UTF-8") {}

  // Waits until the screen satisfies the condition; on failure the last
  // screen goes into the test's output.
  template <class Condition>
  bool WaitForScreen(Condition ok, const char* what) const {
    std::vector<std::string> screen;
    bool done = WaitUntil(
        [&] {
          screen = Screen();
          return screen.size() >= 25 && ok(screen);
        },
        kWait);
    if (!done) {
      std::string shown;
      for (const std::string& line : screen) shown += line + "\n";
      ADD_FAILURE() << "the screen never showed " << what << "; it shows:\n" << shown;
    }
    return done;
  }
  // The cursor: "1 x y" when it shows (0-based), "0 ..." when hidden.
  bool WaitForCursor(bool on, int row = -1) const {
    bool done = WaitUntil(
        [&] {
          std::string s = Show("#{cursor_flag} #{cursor_y}");
          if (!on) return s.rfind("0 ", 0) == 0;
          return s == "1 " + std::to_string(row - 1);
        },
        kWait);
    if (!done) ADD_FAILURE() << "cursor never " << (on ? "shown on its row" : "hidden");
    return done;
  }

  bool WaitForMenu() const {
    return WaitForScreen(
        [](const std::vector<std::string>& s) {
          return s[0].rfind(" Pelorin v1.00b", 0) == 0 &&
                 s[3].find("Areas selection      Config settings      Lists") !=
                     std::string::npos &&
                 s[8] == Shade(80) && s[14] == Shade(80);
        },
        "the main menu");
  }
  bool WaitForSavePrompt() const {
    return WaitForScreen(
        [](const std::vector<std::string>& s) {
          return s[13].find("Save setup?  (Y/n)") != std::string::npos;
        },
        "the Save prompt");
  }
  bool WaitForProgramEnd() const {
    bool done = WaitForEnd(kWait);
    if (!done) ADD_FAILURE() << "the program did not end";
    return done;
  }
};

fixture::FileData File(const std::string& name, int age) {
  fixture::FileData f;
  f.name = name;
  f.description = "The file " + name;
  f.blocks = 3;
  f.date = fixture::DaysAgo(age);
  return f;
}

fixture::AreaData Area(const std::string& name, const std::string& dir, uint16_t number,
                       std::vector<fixture::FileData> files) {
  fixture::AreaData area;
  area.name = name;
  area.dirName = dir;
  area.downloadPath = "FILES\\" + dir + "\\";
  area.hostDownloadDir = "files/" + dir;
  area.number = number;
  area.files = std::move(files);
  return area;
}

// Four areas whose AreaNumbers (20..23) are not their positions (0..3), with
// files of several ages: 40 days is recent only with more than 40 days recent.
// Selected: AreaNumbers 20 and 22 (the latter by a byte that is not 1), plus
// bytes under numbers that no area has (1 and 5), which must stay as they are.
// Returns the configuration file's bytes.
std::string BuildSessionBbs(const std::string& root, bool archive) {
  fixture::BbsContent bbs;
  bbs.dataPath = "DATA\\";
  bbs.hostDataDir = "data";
  bbs.areas = {
      Area("Tools of the trade", "TOOLS", 20,
           {File("HAMMER.ZIP", 3), File("ANVIL.ZIP", 40), File("TONGS.ZIP", 100)}),
      Area("Games corner", "GAMES", 21, {File("CHESS.ZIP", 1), File("GOBOARD.ZIP", 200)}),
      Area("Pictures", "PICS", 22, {File("SUNSET.GIF", 10), File("HARBOUR.GIF", 60)}),
      Area("Sounds", "SOUNDS", 23, {File("BELL.VOC", 5), File("DRUM.VOC", 300)}),
  };
  fixture::BuildBbs(root, bbs);
  ConfigRecord config = fixture::DefaultConfig();  // the room past each text is garbage
  config.AreaFlags[20] = 1;
  config.AreaFlags[22] = 2;
  config.AreaFlags[1] = 1;
  config.AreaFlags[5] = 7;
  config.RecentHeader.assign("");
  if (archive) config.ArchiveCmd.assign("zip -q %1 %2");
  std::string bytes = fixture::ConfigBytes(config);
  fixture::WriteFile(root + "/PELORIN.CFG", bytes);
  fixture::WriteFile(root + "/Master.Hdr", "All the files of the session board\r\n");
  return bytes;
}

// The offsets where two byte strings differ, for a readable failure.
std::string Differences(const std::string& a, const std::string& b) {
  std::string out;
  if (a.size() != b.size())
    out += "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + "; ";
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (a[i] != b[i]) {
      out += std::to_string(i) + ": " + std::to_string(static_cast<unsigned char>(a[i])) + " vs " +
             std::to_string(static_cast<unsigned char>(b[i])) + "; ";
    }
  }
  return out;
}

// The mark column of the Areas selection list, for the areas on rows 2 to 5.
std::string Stars(const std::vector<std::string>& s) {
  std::string marks;
  for (int row = 2; row <= 5; ++row) marks += Cells(s[row - 1], 13, 1);
  return marks;
}

bool ListsPopupShown(const std::vector<std::string>& s) {
  return s[7].find("│  Master  │") != std::string::npos &&
         s[8].find("│  Recent  │") != std::string::npos && s[11] == Shade(80) && s[20] == Shade(80);
}

std::string RunBatch(const std::string& dir) {
  std::string command =
      "cd '" + dir + "' && '" PELORIN_BINARY "' -M -N </dev/null >batch.out 2>batch.err; echo $?";
  return Output(command);
}

// A hot key of the Lists pop-up: its list (and archive, if one is asked for)
// appears and the pop-up is shown again.
bool MakeListFromPopup(const SessionPane& pane, const char* hotKey, const std::string& list,
                       const std::string& archive) {
  pane.Send(hotKey);
  bool made = WaitUntil(
      [&] { return fixture::Exists(list) && (archive.empty() || fixture::Exists(archive)); },
      kWait);
  if (!made) ADD_FAILURE() << "no " << list;
  // The note below the pop-up, until a key.
  auto noted = [](const std::vector<std::string>& s) {
    return s[14].find(" list made: ") != std::string::npos;
  };
  if (!made || !pane.WaitForScreen(noted, "the note after a list")) return false;
  pane.Send("Space");
  return pane.WaitForScreen(
      [&](const std::vector<std::string>& s) { return ListsPopupShown(s) && !noted(s); },
      "the Lists pop-up after a list");
}

// From the main menu: the Config settings, and the Days recent field opened
// with the text typed into it.
bool TypeIntoDaysRecent(const SessionPane& pane, const std::string& text) {
  if (!pane.WaitForMenu()) return false;
  pane.Send("c");
  if (!pane.WaitForScreen(
          [](const std::vector<std::string>& s) {
            return s[9].find("Days recent    30   ") != std::string::npos;
          },
          "the Config settings"))
    return false;
  pane.Send("Enter");
  if (!pane.WaitForCursor(true, 10)) return false;
  pane.Type(text);
  std::string shown = text + std::string(6 - text.size(), ' ');
  return pane.WaitForScreen(
      [&](const std::vector<std::string>& s) { return Cells(s[9], 32, 6) == shown; },
      "the typed text");
}

// The end of a session that saved nothing: its status, the tty modes and the
// configuration file as they were.
void ExpectEndedWithoutSaving(const SessionPane& pane, int status, const std::string& config,
                              const std::string& loaded) {
  EXPECT_EQ(pane.Status(), status) << pane.File("stderr");
  EXPECT_FALSE(pane.File("before").empty());
  EXPECT_EQ(pane.File("after"), pane.File("before"));
  std::string now = fixture::ReadFile(config);
  EXPECT_EQ(now, loaded) << Differences(now, loaded);
}

TEST(TerminalTest, SetupSessionChangesSettingsMakesListsAndSaves) {
  if (!Have("tmux")) GTEST_SKIP() << "tmux is not installed";
  bool archive = Have("zip") && Have("unzip");
  fixture::TempDir dir;
  std::string day = fixture::DaysAgo(0);
  const std::string loaded = BuildSessionBbs(dir.path(), archive);
  std::string sessionMaster, sessionRecent;
  {
    SessionPane pane(dir.path());
    ASSERT_TRUE(pane.WaitForMenu());

    // Config settings: Days recent 45, Master file mylist.lst.
    pane.Send("c");
    ASSERT_TRUE(pane.WaitForScreen(
        [](const std::vector<std::string>& s) {
          return s[9].find("Days recent    30   ") != std::string::npos &&
                 s[14].find("Master file    Pelorin.Lst ") != std::string::npos &&
                 s[19].find("Box border") != std::string::npos;
        },
        "the Config settings"));
    pane.Send("Enter");
    ASSERT_TRUE(pane.WaitForCursor(true, 10));
    pane.Type("45");
    ASSERT_TRUE(pane.WaitForScreen(
        [](const std::vector<std::string>& s) { return Cells(s[9], 32, 6) == "45    "; },
        "45 typed over 30"));
    pane.Send("Enter");
    ASSERT_TRUE(pane.WaitForCursor(false));
    for (int i = 0; i < 5; ++i) pane.Send("Down");
    pane.Send("Enter");
    ASSERT_TRUE(pane.WaitForCursor(true, 15));  // the field of Master file
    pane.Type("mylist.lst");
    ASSERT_TRUE(pane.WaitForScreen(
        [](const std::vector<std::string>& s) { return Cells(s[14], 32, 12) == "mylist.lst  "; },
        "mylist.lst typed over Pelorin.Lst"));
    pane.Send("Enter");
    ASSERT_TRUE(pane.WaitForCursor(false));
    ASSERT_TRUE(pane.WaitForScreen(
        [](const std::vector<std::string>& s) {
          return Cells(s[14], 32, 12) == "Mylist.Lst  " && Cells(s[9], 32, 6) == "45    ";
        },
        "the file name in capitals"));
    pane.Send("Escape");
    ASSERT_TRUE(pane.WaitForMenu());

    // Areas selection: positions 1 and 2 toggled (AreaNumbers 21 and 22).
    pane.Send("a");
    ASSERT_TRUE(pane.WaitForScreen(
        [](const std::vector<std::string>& s) {
          return s[1].find("0   Tools of the trade") != std::string::npos &&
                 s[4].find("3   Sounds") != std::string::npos && Stars(s) == "* * ";
        },
        "the four areas, 0 and 2 selected"));
    pane.Send("Space");
    ASSERT_TRUE(pane.WaitForScreen(
        [](const std::vector<std::string>& s) {
          return s[23].find("│ Toggle: ") != std::string::npos;
        },
        "the Toggle prompt"));
    ASSERT_TRUE(pane.WaitForCursor(true, 24));
    pane.Type("1 2");
    ASSERT_TRUE(pane.WaitForScreen(
        [](const std::vector<std::string>& s) {
          return s[23].find("│ Toggle: 1 2 ") != std::string::npos;
        },
        "1 2 typed"));
    pane.Send("Enter");
    ASSERT_TRUE(pane.WaitForScreen(
        [](const std::vector<std::string>& s) { return Stars(s) == "**  " && s[23] == Shade(80); },
        "areas 0 and 1 selected"));
    pane.Send("Escape");
    ASSERT_TRUE(pane.WaitForMenu());

    // Lists: the Master list, then the Recent list, from the changes in memory.
    pane.Send("l");
    ASSERT_TRUE(pane.WaitForScreen(ListsPopupShown, "the Lists pop-up"));
    ASSERT_TRUE(
        MakeListFromPopup(pane, "m", dir / "Mylist.Lst", archive ? dir / "Pelorin.Zip" : ""));
    ASSERT_TRUE(MakeListFromPopup(pane, "r", dir / "Pelorin.New", archive ? dir / "New.Zip" : ""));
    pane.Send("Escape");
    ASSERT_TRUE(pane.WaitForMenu());

    pane.Send("Escape");
    ASSERT_TRUE(pane.WaitForSavePrompt());
    pane.Send("y");
    ASSERT_TRUE(pane.WaitForProgramEnd());
    EXPECT_EQ(pane.Status(), 0) << pane.File("stderr");
    EXPECT_EQ(pane.File("stderr"), "");
    EXPECT_FALSE(pane.File("before").empty());
    EXPECT_EQ(pane.File("after"), pane.File("before"));
    EXPECT_EQ(pane.Show("#{alternate_on}"), "0");
  }

  // The record as loaded, with only the changes of the session.
  std::string expected = loaded;
  expected[1311] = 45;  // DaysRecent, little-endian
  expected[1312] = 0;
  // MasterFile: the new length and characters; the bytes after them are what
  // the field held (the last 't' of Pelorin.Lst, then the fixture's garbage).
  expected[1065] = 10;
  expected.replace(1066, 10, "Mylist.Lst");
  expected[21] = 1;  // toggled on
  expected[22] = 0;  // toggled off
  // AreaNumbers 20 (1) and 23 (0) are saved as they were; 1 and 5 belong to no area.
  std::string saved = fixture::ReadFile(dir / "PELORIN.CFG");
  ASSERT_EQ(saved.size(), kConfigRecordSize);
  EXPECT_EQ(saved, expected) << Differences(saved, expected);
  EXPECT_EQ(saved[1076], 't');
  EXPECT_EQ(static_cast<uint8_t>(saved[1077]), fixture::kGarbage);
  EXPECT_EQ(saved[1], 1);
  EXPECT_EQ(saved[5], 7);

  // The lists came from the session's settings: the selected areas are the
  // first two, and 45 days recent takes in the 40-day-old file.
  sessionMaster = fixture::ReadFile(dir / "Mylist.Lst");
  sessionRecent = fixture::ReadFile(dir / "Pelorin.New");
  EXPECT_FALSE(fixture::Exists(dir / "Pelorin.Lst"));
  EXPECT_NE(sessionMaster.find("All the files of the session board"), std::string::npos);
  for (const char* name :
       {"Tools of the trade", "Games corner", "HAMMER.ZIP", "TONGS.ZIP", "GOBOARD.ZIP"}) {
    EXPECT_NE(sessionMaster.find(name), std::string::npos) << name;
  }
  for (const char* name : {"Pictures", "Sounds", "SUNSET.GIF", "BELL.VOC"}) {
    EXPECT_EQ(sessionMaster.find(name), std::string::npos) << name;
    EXPECT_EQ(sessionRecent.find(name), std::string::npos) << name;
  }
  for (const char* name : {"HAMMER.ZIP", "ANVIL.ZIP", "CHESS.ZIP"}) {
    EXPECT_NE(sessionRecent.find(name), std::string::npos) << name;
  }
  for (const char* name : {"TONGS.ZIP", "GOBOARD.ZIP"}) {
    EXPECT_EQ(sessionRecent.find(name), std::string::npos) << name;
  }
  if (archive) {
    EXPECT_EQ(Output("cd '" + dir.path() + "' && unzip -p Pelorin.Zip Mylist.Lst"), sessionMaster);
    EXPECT_EQ(Output("cd '" + dir.path() + "' && unzip -p New.Zip Pelorin.New"), sessionRecent);
  }

  // A batch run from the saved configuration makes the same lists.
  for (const char* name : {"Mylist.Lst", "Pelorin.New", "Pelorin.Zip", "New.Zip"})
    std::remove((dir / name).c_str());
  EXPECT_EQ(RunBatch(dir.path()), "0\n") << fixture::ReadFile(dir / "batch.err");
  if (fixture::DaysAgo(0) != day)
    GTEST_SKIP() << "the day changed during the test; the lists' dates differ";
  EXPECT_EQ(fixture::ReadFile(dir / "Mylist.Lst"), sessionMaster);
  EXPECT_EQ(fixture::ReadFile(dir / "Pelorin.New"), sessionRecent);
  EXPECT_EQ(fixture::ReadFile(dir / "PELORIN.CFG"), saved);
}

// Changes made in a session and then not saved leave the file as it was.
TEST(TerminalTest, SetupSessionEndsWithoutSaving) {
  if (!Have("tmux")) GTEST_SKIP() << "tmux is not installed";
  fixture::TempDir dir;
  const std::string loaded = BuildSessionBbs(dir.path(), false);
  SessionPane pane(dir.path());
  // A change in memory first: Days recent 7.
  ASSERT_TRUE(TypeIntoDaysRecent(pane, "7"));
  pane.Send("Enter");
  ASSERT_TRUE(pane.WaitForCursor(false));
  pane.Send("Escape");
  ASSERT_TRUE(pane.WaitForMenu());

  pane.Send("Escape");
  ASSERT_TRUE(pane.WaitForSavePrompt());
  pane.Send("Escape");
  ASSERT_TRUE(pane.WaitForProgramEnd());
  EXPECT_EQ(pane.File("stderr"), "");
  ExpectEndedWithoutSaving(pane, 0, dir / "PELORIN.CFG", loaded);
}

// Ctrl+C while a field of the Config settings is open ends the program at
// once, with the status of SIGINT, nothing saved and the terminal as it was.
TEST(TerminalTest, SetupSessionCtrlCInFieldEndsAtOnce) {
  if (!Have("tmux")) GTEST_SKIP() << "tmux is not installed";
  fixture::TempDir dir;
  const std::string loaded = BuildSessionBbs(dir.path(), false);
  SessionPane pane(dir.path());
  ASSERT_TRUE(TypeIntoDaysRecent(pane, "99"));
  pane.Send("C-c");
  ASSERT_TRUE(pane.WaitForProgramEnd());
  EXPECT_EQ(pane.Show("#{alternate_on}"), "0");
  ExpectEndedWithoutSaving(pane, 130, dir / "PELORIN.CFG", loaded);
}

}  // namespace
