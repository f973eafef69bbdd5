// The main menu, the Lists pop-up, the Information panel and the Save
// prompt, driven by key scripts through the whole program.
#include <gtest/gtest.h>

#include "run/run.h"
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
// Enter makes the highlighted one. The lists are those of a batch run.
TEST(ListsScreen, MakesTheLists) {
  const struct {
    const char* what;
    Script keys;
    bool master, recent;
    int choice;
  } cases[] = {
      {"m", {Key('m')}, true, false, 1},
      {"r", {Key('r')}, false, true, 2},
      {"R then Enter makes Recent again", {Key('R'), kEnter}, false, true, 2},
      {"Enter on Master", {kEnter}, true, false, 1},
      {"Down, Enter", {kDown, kEnter}, false, true, 2},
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
  Site::Ended ended = setup.Run({Key('l'), kSnap, Key('r'), kSnap, kEsc, kSnap});
  ASSERT_EQ(ended.pages.size(), 3u);
  ExpectPage(ended.pages[0], "lists_popup");
  ExpectPage(ended.pages[1], "lists_after_recent");
  ExpectPage(ended.pages[2], "menu_after_lists");
}

// What a list run from the pop-up tells is told once the terminal is given
// back, and the session ends with the notice status.
TEST(ListsScreen, NoticeIsToldAtTheEnd) {
  ::unsetenv("PELORIN_DRIVE_Q");
  Site setup;
  setup.bbs.areas[0].downloadPath = "Q:\\AREA0\\";
  setup.Build();
  Site::Ended ended = setup.Run({Key('l'), Key('m'), Key('m'), kEsc, Key('q'), Key('n')});
  EXPECT_EQ(ended.status, kNoticeStatus);
  EXPECT_EQ(ended.told, std::vector<std::string>{"Area 0 (Area 0): download directory Q:\\AREA0\\ "
                                                 "cannot be read: drive Q: is not mapped (set "
                                                 "PELORIN_DRIVE_Q)"});
}

// A list run from the pop-up that meets a fatal file error ends the program
// with its number; the previous list stays whole.
TEST(ListsScreen, FatalErrorEndsTheRun) {
  Site setup;
  setup.Build();
  fixture::WriteFile(setup.root / "Pelorin.Lst", "previous list\r\n");
  ::unlink((setup.root / "AREA2.dir").c_str());
  Site::Ended ended = setup.Run({Key('l'), Key('m')});
  EXPECT_EQ(ended.status, 2);
  ASSERT_EQ(ended.told.size(), 1u);
  EXPECT_EQ(ended.told[0], "Runtime error 2 (File not found), file: AREA2.dir");
  EXPECT_EQ(setup.Read("Pelorin.Lst"), "previous list\r\n");

  ::unlink((setup.root / "uploads.dat").c_str());
  ended = setup.Run({Key('l'), Key('r')});
  EXPECT_EQ(ended.status, 2);
  ASSERT_EQ(ended.told.size(), 1u);
  EXPECT_EQ(ended.told[0], "Error, file: uploads.dat\nFile not found");
}

}  // namespace
