// The main menu, the Lists pop-up, the Information panel and the Save
// prompt, driven by key scripts through the whole program.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>

#include "platform/sys/host.h"
#include "run/run.h"
#include "setup/notebox.h"
#include "setup_fixture.h"

namespace {

using namespace setuptest;
// Inside a test, Setup would name the test's own member.
using Site = setuptest::Setup;

// The attribute of a cell of a page as Page() gives it.
uint8_t AttrOf(const std::string& page, int col, int row) {
  std::size_t attrs = page.find("\n\n") + 2;
  std::size_t at = attrs + static_cast<std::size_t>(row - 1) * 161 + (col - 1) * 2;
  return static_cast<uint8_t>(std::stoi(page.substr(at, 2), nullptr, 16));
}

// Which item of the menu bar is highlighted (black on brown), 0 for none.
int BarHighlight(const std::string& page) {
  const int columns[] = {3, 24, 45, 56, 73};
  int found = 0;
  for (int i = 0; i < 5; ++i)
    if (AttrOf(page, columns[i] + 1, 4) == 0x60) found = found ? -1 : i + 1;
  return found;
}

// Which choice of the Lists pop-up is highlighted (white on black).
int ListsHighlight(const std::string& page) {
  bool master = AttrOf(page, 45, 8) == 0x0F, recent = AttrOf(page, 45, 9) == 0x0F;
  return master && !recent ? 1 : recent && !master ? 2 : 0;
}

TEST(MainMenu, MovingKeys) {
  const struct {
    const char* what;
    Script keys;
    int item;
  } cases[] = {
      {"opens on Areas selection", {}, 1},
      {"Left wraps to Quit", {kLeft}, 5},
      {"Right from Quit wraps to Areas selection", {kLeft, kRight}, 1},
      {"Right twice", {kRight, kRight}, 3},
      {"Home", {kRight, kRight, kHome}, 1},
      {"Up, Down, digits, letters, F1 change nothing",
       {kRight, kUp, kDown, Key('5'), Key('x'), kF1},
       2},
      {"PgDn changes nothing", {kRight, kPgDn}, 2},
      {"End highlights Quit", {kEnd}, 5},
      {"End opens nothing", {kEnd, kLeft}, 4},
      {"Information stays highlighted after its panel", {Key('i'), kDown}, 4},
      {"I opens Information too; a function key closes it", {Key('I'), kF1}, 4},
      {"Q opens Quit; Space comes back on Quit", {Key('Q'), kSpace}, 5},
      {"Esc opens Quit too", {kRight, kEsc, kSpace}, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Site setup;
    setup.Build();
    Site::Ended ended = setup.Run(c.keys + kSnap);
    EXPECT_EQ(ended.status, 0);  // the script ran out at the menu: the menu returned
    ASSERT_EQ(ended.pages.size(), 1u);
    EXPECT_EQ(BarHighlight(ended.pages[0]), c.item);
  }
}

TEST(MainMenu, Pages) {
  Site setup;
  setup.Build();
  Site::Ended ended = setup.Run({kSnap, Key('i'), kSnap, kRight, kSnap, kEsc, kSnap, kSpace});
  ASSERT_EQ(ended.pages.size(), 4u);
  ExpectPage(ended.pages[0], "menu");
  ExpectPage(ended.pages[1], "info_panel");
  ExpectPage(ended.pages[2], "menu_after_info");
  ExpectPage(ended.pages[3], "save_prompt");

  Site fresh;
  fresh.writeConfig = false;
  fresh.Build();
  ended = fresh.Run({kSnap});
  ASSERT_EQ(ended.pages.size(), 1u);
  ExpectPage(ended.pages[0], "menu_new_config");
}

// The five keys of the Save prompt, and the ones it ignores. Without a
// configuration file at the start, a save is seen as the file appearing.
TEST(SavePrompt, Keys) {
  const struct {
    const char* what;
    Script keys;
    bool saved;
    int bar;  // the highlighted item when the run came back to the menu, or 0
  } cases[] = {
      {"y", {kEsc, Key('y')}, true, 0},
      {"Y", {Key('q'), Key('Y')}, true, 0},
      {"Enter is yes", {kEsc, kEnter}, true, 0},
      {"n", {kEsc, Key('n')}, false, 0},
      {"N", {kEsc, Key('N')}, false, 0},
      {"Esc is no", {kEsc, kEsc}, false, 0},
      {"ignored keys, then n", {kEsc, Key('5'), Key('x'), kUp, kF1, kTab, Key('n')}, false, 0},
      {"Space back to the menu on Quit", {kEsc, kSpace, kSnap}, false, 5},
      {"Space, then Enter opens the prompt again", {kEsc, kSpace, kEnter, Key('y')}, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Site setup;
    setup.writeConfig = false;
    setup.Build();
    Site::Ended ended = setup.Run(c.keys);
    EXPECT_EQ(ended.status, 0);
    EXPECT_EQ(fixture::Exists(setup.root / "PELORIN.CFG"), c.saved);
    if (c.bar) {
      ASSERT_EQ(ended.pages.size(), 1u);
      EXPECT_EQ(BarHighlight(ended.pages[0]), c.bar);
    }
  }
}

// A save writes exactly the loaded record with the table's selection; Esc
// Esc leaves the file as it was, byte for byte.
TEST(SavePrompt, SavedRecord) {
  Site setup;
  setup.config.AreaFlags[12] = 5;  // selected, saved back as 1
  setup.Build();
  std::string before = setup.Read("PELORIN.CFG");
  EXPECT_EQ(setup.Run({kEsc, kEsc}).status, 0);
  EXPECT_EQ(setup.Read("PELORIN.CFG"), before);

  EXPECT_EQ(setup.Run({kEsc, Key('y')}).status, 0);
  ConfigRecord want = setup.config;
  want.AreaFlags[12] = 1;
  EXPECT_EQ(setup.Read("PELORIN.CFG"), fixture::ConfigBytes(want));
}

TEST(SavePrompt, FailedSaveStopsWithItsNumberAndKeepsTheOldFile) {
  Site setup;
  setup.Build();
  std::string before = setup.Read("PELORIN.CFG");
  ::unlink((setup.root / "uploads.dat").c_str());
  Site::Ended ended = setup.Run({kEsc, Key('y')});
  EXPECT_EQ(ended.status, 2);
  ASSERT_EQ(ended.told.size(), 1u);
  EXPECT_EQ(ended.told[0], "Runtime error 2 (File not found), file: uploads.dat");
  EXPECT_EQ(setup.Read("PELORIN.CFG"), before);
}

TEST(ListsScreen, MovingKeys) {
  const struct {
    const char* what;
    Script keys;
    int choice;
  } cases[] = {
      {"opens on Master", {}, 1},
      {"Up on Master wraps to Recent", {kUp}, 2},
      {"Down on Recent wraps to Master", {kDown, kDown}, 1},
      {"End", {kEnd}, 2},
      {"Home", {kEnd, kHome}, 1},
      {"other keys change nothing", {kDown, kLeft, Key('x'), kSpace, kPgDn}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Site setup;
    setup.Build();
    Site::Ended ended = setup.Run(Script{Key('l')} + c.keys + kSnap + kEsc + kSnap);
    ASSERT_EQ(ended.pages.size(), 2u);
    EXPECT_EQ(ListsHighlight(ended.pages[0]), c.choice);
    EXPECT_EQ(BarHighlight(ended.pages[1]), 3);  // Esc: back on the menu with Lists
    EXPECT_FALSE(fixture::Exists(setup.root / "Pelorin.Lst"));
    EXPECT_FALSE(fixture::Exists(setup.root / "Pelorin.New"));
  }
}

// The hot keys make their list at once and leave its choice highlighted;
// Enter makes the highlighted one. The lists are those of a batch run. After
// each list a note waits for a key (Space here), which does nothing else.
TEST(ListsScreen, MakesTheLists) {
  const struct {
    const char* what;
    Script keys;
    bool master, recent;
    int choice;
  } cases[] = {
      {"m", {Key('m'), kSpace}, true, false, 1},
      {"r", {Key('r'), kSpace}, false, true, 2},
      {"R then Enter makes Recent again", {Key('R'), kSpace, kEnter, kSpace}, false, true, 2},
      {"Enter on Master", {kEnter, kSpace}, true, false, 1},
      {"Down, Enter", {kDown, kEnter, kSpace}, false, true, 2},
      {"the note's key does nothing else", {Key('m'), kDown}, true, false, 1},
  };
  Site batch;
  batch.Build();
  ASSERT_EQ(batch.Run({}, {"-M", "-N"}).status, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Site setup;
    setup.Build();
    Site::Ended ended = setup.Run(Script{Key('l')} + c.keys + kSnap + kEsc);
    EXPECT_EQ(ended.status, 0);
    ASSERT_EQ(ended.pages.size(), 1u);
    EXPECT_EQ(ListsHighlight(ended.pages[0]), c.choice);
    EXPECT_EQ(fixture::Exists(setup.root / "Pelorin.Lst"), c.master);
    EXPECT_EQ(fixture::Exists(setup.root / "Pelorin.New"), c.recent);
    if (c.master) {
      EXPECT_EQ(setup.Read("Pelorin.Lst"), batch.Read("Pelorin.Lst"));
    }
    if (c.recent) {
      EXPECT_EQ(setup.Read("Pelorin.New"), batch.Read("Pelorin.New"));
    }
  }
}

TEST(ListsScreen, Pages) {
  Site setup;
  setup.Build();
  Site::Ended ended =
      setup.Run({Key('l'), kSnap, Key('r'), kSnap, kSpace, kSnap, kEsc, kSnap, kEsc, Key('n')});
  EXPECT_EQ(ended.status, 0);
  EXPECT_TRUE(ended.told.empty());  // nothing for stderr
  ASSERT_EQ(ended.pages.size(), 4u);
  ExpectPage(ended.pages[0], "lists_popup");
  ExpectPage(ended.pages[1], "lists_made_note");
  ExpectPage(ended.pages[2], "lists_after_recent");
  ExpectPage(ended.pages[3], "menu_after_lists");
}

// The note after a list, from row 15 below the pop-up: the files of its
// grand total, or the archiver's failure as stderr has it, wrapped at its
// blanks in the widest box there is (columns 2 to 79).
TEST(ListsScreen, NoteAfterEachList) {
  const struct {
    const char* what;
    const char* archiver;
    uint16_t list;
    std::vector<std::string> rows;
    int column;  // of the note's text
    int status;
  } cases[] = {
      {"Master", "", Key('m'), {"Master list made: 2 files"}, 44, 0},
      {"Recent", "true %1 %2", Key('r'), {"Recent list made: 2 files"}, 44, 0},
      {"archiver failed",
       "false %1 %2",
       Key('m'),
       {"Archiver ended with status 1: false Pelorin.Zip Pelorin.Lst"},
       19,
       kArchiverFailedStatus},
      {"wrapped in the box",
       "false -aaaaaaaaaaaaaaaaaaaaaa %1 %2",
       Key('r'),
       {"Archiver ended with status 1: false -aaaaaaaaaaaaaaaaaaaaaa New.Zip", "Pelorin.New"},
       11,
       kArchiverFailedStatus},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Site setup;
    setup.config.ArchiveCmd.assign(c.archiver);
    setup.Build();
    Site::Ended ended = setup.Run({Key('l'), c.list, kSnap, kSpace, kEsc, kEsc, Key('n')});
    EXPECT_EQ(ended.status, c.status);
    ASSERT_EQ(ended.snaps.size(), 1u);
    const Snap& snap = ended.snaps[0];
    int width = static_cast<int>(c.rows[0].size());
    int last = 15 + static_cast<int>(c.rows.size()) - 1;
    for (int row = 15; row <= last; ++row) {
      const std::string& text = c.rows[row - 15];
      EXPECT_EQ(snap.Text(c.column, row, width), text + std::string(width - text.size(), ' '));
      EXPECT_TRUE(snap.AllAttr(c.column, row, static_cast<int>(text.size()), 0x47));
      EXPECT_EQ(snap.Char(c.column - 2, row), 0xB3);  // the box's sides
      EXPECT_EQ(snap.Char(c.column + width + 1, row), 0xB3);
    }
    EXPECT_EQ(snap.Char(c.column, 14), 0xCD);
    EXPECT_EQ(snap.Char(c.column, last + 1), 0xCD);
  }
}

// A list run from the pop-up that meets a file error shows its report below
// the pop-up until a key, and the session goes on as it was: the previous
// list stays whole, no file is left behind, the unsaved setting is saved at
// the end, whose status is that of any session. A batch run still ends with
// the error number.
TEST(ListsScreen, FileErrorShowsItsReportAndTheSessionGoesOn) {
  const struct {
    const char* what;
    const char* masterFile;
    const char* removed;  // from the BBS, or ""
    std::vector<std::string> report;
    int batchStatus;
    bool saved;  // the setting saved at the end (the save needs uploads.dat)
  } cases[] = {
      {"a list directory that is not there",
       "Lsts\\All.Lst",
       "",
       {"Runtime error 3 (Path not found), file: Lsts\\All.Lst"},
       3,
       true},
      {"a .dir file missing",
       "Pelorin.Lst",
       "AREA2.dir",
       {"Area 2 (Area 2): its .dir file cannot be read: file not found",
        "Runtime error 2 (File not found), file: AREA2.dir"},
       2,
       true},
      {"uploads.dat missing",
       "Pelorin.Lst",
       "uploads.dat",
       {"Error, file: uploads.dat", "File not found"},
       2,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Site setup;
    setup.config.MasterFile.assign(c.masterFile);
    setup.Build();
    fixture::WriteFile(setup.root / "Pelorin.Lst", "previous list\r\n");
    if (*c.removed) ::unlink((setup.root / c.removed).c_str());
    EXPECT_EQ(setup.Run({}, {"-M"}).status, c.batchStatus);
    auto files = [&] {
      std::vector<std::string> names;
      for (const auto& entry : std::filesystem::directory_iterator(setup.root.path()))
        names.push_back(entry.path().filename());
      std::sort(names.begin(), names.end());
      return names;
    };
    std::vector<std::string> before = files();

    // Show offline switched (unsaved), then the Master list from the pop-up.
    Script keys = Script{Key('c'), kDown,  kEnter, kEsc, Key('l'), Key('m'),
                         kSnap,    kSpace, kSnap,  kEsc, kEsc,     Key(c.saved ? 'y' : 'n')};
    Site::Ended ended = setup.Run(keys);
    EXPECT_EQ(ended.status, 0);
    EXPECT_TRUE(ended.told.empty());
    ASSERT_EQ(ended.snaps.size(), 2u);
    for (std::size_t i = 0; i < c.report.size(); ++i) {
      std::string row = ended.snaps[0].Text(1, static_cast<int>(15 + i), 80);
      EXPECT_NE(row.find("\xB3 " + c.report[i] + " "), std::string::npos) << row;
    }
    EXPECT_EQ(ListsHighlight(ended.pages[1]), 1);
    EXPECT_EQ(ended.snaps[1].Char(44, 15), 0xB0);  // the key took the report away
    EXPECT_EQ(setup.Read("Pelorin.Lst"), "previous list\r\n");
    EXPECT_EQ(files(), before);
    ConfigRecord want = setup.config;
    if (c.saved) want.ShowOffline = setup.config.ShowOffline ? 0 : 1;
    EXPECT_EQ(setup.Read("PELORIN.CFG"), fixture::ConfigBytes(want));
  }
}

// What a list run from the pop-up tells is told once the terminal is given
// back, and the session ends with the notice status.
TEST(ListsScreen, NoticeIsToldAtTheEnd) {
  Site setup;
  setup.bbs.areas[0].downloadPath = "FILES\\AREA0\\";
  setup.bbs.areas[0].hostDownloadDir = "ELSEWHERE";
  setup.Build();
  fixture::WriteFile(setup.root / "FILES/AREA0", "not a directory");
  Site::Ended ended = setup.Run({Key('l'), Key('m'), kSpace, kEsc, Key('q'), Key('n')});
  EXPECT_EQ(ended.status, kNoticeStatus);
  EXPECT_EQ(ended.told, std::vector<std::string>{"Area 0 (Area 0): download directory "
                                                 "FILES\\AREA0\\ cannot be read: not a directory"});
}

// The text of the box below the pop-up (rows 15 on), its rows joined with a
// blank as the box wrapped them at one; empty without a box.
std::string BoxText(const Snap& snap) {
  std::string text;
  for (int row = 15; row <= 24; ++row) {
    std::string cells = snap.Text(1, row, 80);
    std::size_t left = cells.find("\xB3 "), right = cells.rfind(" \xB3");
    if (left == std::string::npos || right <= left) break;
    std::string inner = cells.substr(left + 2, right - left - 2);
    inner.erase(inner.find_last_not_of(' ') + 1);
    text += (text.empty() ? "" : " ") + inner;
  }
  return text;
}

// The report of a .dir file that cannot be read names the area first, and
// every line of a report is there whole, wrapped in a box that grows down.
TEST(ListsScreen, ReportBoxes) {
  const struct {
    const char* dump;
    const char* dataPath;
  } cases[] = {
      {"lists_dir_missing", ""},
      {"lists_long_name", "BBS_DATA_DIRECTORY_WITH_A_LONG_NAME_FOR_THE_BOX\\AND_ITS_AREAS\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dump);
    Site setup;
    setup.bbs.areas[2].name = "Sysop Tools";
    setup.bbs.dataPath = c.dataPath;
    std::string hostDir = c.dataPath;
    std::replace(hostDir.begin(), hostDir.end(), '\\', '/');
    setup.bbs.hostDataDir = hostDir;
    setup.Build();
    ::unlink((setup.root.path() + "/" + hostDir + "AREA2.dir").c_str());
    Site::Ended ended = setup.Run({Key('l'), Key('m'), kSnap, kSpace, kEsc, kEsc, Key('n')});
    EXPECT_EQ(ended.status, 0);
    ASSERT_EQ(ended.pages.size(), 1u);
    ExpectPage(ended.pages[0], c.dump);
  }
}

// The rows of a note: wrapped at blanks, a word longer than a row cut, and
// a message longer than the box keeping the end of what it names.
TEST(NoteBox, RowsOfAMessage) {
  const struct {
    const char* what;
    std::vector<ShortString> lines;
    std::size_t width, mostRows;
    std::vector<ShortString> rows;
  } cases[] = {
      {"a short line", {"Master list made: 2 files"}, 74, 9, {"Master list made: 2 files"}},
      {"wrapped at a blank", {"aaa bbb ccc", "dd"}, 7, 9, {"aaa bbb", "ccc", "dd"}},
      {"a long word cut", {"abcdefghij"}, 4, 9, {"abcd", "efgh", "ij"}},
      {"the end of the name kept",
       {"error: ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghij"},
       20,
       3,
       {"error:", "...JKLMNOPQRSTUVWXYZ", "0123456789abcdefghij"}},
      {"the longest line shortened, the others whole",
       {"one two", "error: ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghij"},
       20,
       3,
       {"one two", "error:", "...3456789abcdefghij"}},
      {"too many lines", {"1", "2", "3", "4"}, 20, 3, {"1", "2", "... and more"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(NoteRows(c.lines, c.width, c.mostRows), c.rows);
  }
}

// A list made from the pop-up that told notices counts them in its note; W
// or Enter shows them, any other key only takes the note away. Each list
// counts its own, also those that stderr has once from an earlier list.
TEST(ListsScreen, NoteCountsTheWarnings) {
  const std::string header =
      "Header file Master.Hdr cannot be read: it is a directory; the list has no header";
  const std::string directory =
      "Area 0 (Area 0): download directory FILES\\AREA0\\ cannot be read: not a directory";
  const struct {
    const char* what;
    bool fileForDirectory;
    Script keys;  // after l m, the note shown
    std::string note;
    std::vector<std::string> shown;  // after the key; empty: the pop-up alone
  } cases[] = {
      {"W shows it",
       false,
       {Key('w')},
       "Master list made: 2 files, 1 warning (W shows it)",
       {header}},
      {"Enter shows them",
       true,
       {kEnter},
       "Master list made: 1 file, 2 warnings (W shows them)",
       {header, directory}},
      {"Space takes the note away",
       false,
       {kSpace},
       "Master list made: 2 files, 1 warning (W shows it)",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Site setup;
    setup.config.MasterHeader.assign("Master.Hdr");
    if (c.fileForDirectory) setup.bbs.areas[0].hostDownloadDir = "ELSEWHERE";
    setup.Build();
    fixture::MakeDirs(setup.root / "Master.Hdr");
    if (c.fileForDirectory) fixture::WriteFile(setup.root / "FILES/AREA0", "not a directory");
    // The list twice: the second counts the same warnings.
    Script once = Script{Key('m'), kSnap} + c.keys + kSnap;
    Site::Ended ended =
        setup.Run(Script{Key('l')} + once + (c.shown.empty() ? Script{} : Script{kSpace}) + once +
                  (c.shown.empty() ? Script{} : Script{kSpace}) + kEsc + kEsc + Key('n'));
    EXPECT_EQ(ended.status, kNoticeStatus);
    std::vector<std::string> told = {header};
    if (c.fileForDirectory) told.push_back(directory);
    EXPECT_EQ(ended.told, told);  // on stderr once
    ASSERT_EQ(ended.snaps.size(), 4u);
    std::string shown;
    for (const std::string& line : c.shown) shown += (shown.empty() ? "" : " ") + line;
    for (int run = 0; run < 2; ++run) {
      EXPECT_EQ(BoxText(ended.snaps[run * 2]), c.note);
      EXPECT_EQ(BoxText(ended.snaps[run * 2 + 1]), shown);
    }
    if (c.fileForDirectory) ExpectPage(ended.pages[1], "lists_warnings");
  }
}

// While the archiver runs, the progress panel says which list it packs, in
// a batch run and from the pop-up.
TEST(ListsScreen, PanelSaysWhileTheArchiverPacks) {
  const struct {
    const char* dump;
    std::vector<std::string> params;
    Script keys;
  } cases[] = {
      {"packing_batch", {"-M"}, {}},
      {"packing_popup", {}, {Key('l'), Key('r'), kSpace, kEsc, kEsc, Key('n')}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dump);
    Site setup;
    setup.config.ArchiveCmd.assign("true %1 %2");
    setup.Build();
    Site::Ended ended = setup.Run(c.keys, c.params);
    EXPECT_EQ(ended.status, 0);
    ASSERT_EQ(ended.childPages.size(), 1u);
    ExpectPage(ended.childPages[0], c.dump);
  }
}

// A signal that arrives during a list run from the pop-up still ends the
// program, with its status.
TEST(ListsScreen, SignalDuringTheListEndsTheProgram) {
  Site setup;
  setup.Build();
  platform::PendingSignal = SIGINT;  // noticed by the run's first look
  Site::Ended ended = setup.Run({Key('l'), Key('m'), kSpace, kEsc, kEsc, Key('y')});
  platform::PendingSignal = 0;
  EXPECT_EQ(ended.status, 128 + SIGINT);
  EXPECT_FALSE(fixture::Exists(setup.root / "Pelorin.Lst"));
}

}  // namespace
