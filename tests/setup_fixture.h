// The setup screens driven in-process: a small synthetic BBS, the whole
// program run on a headless host with a key script, and the page taken at
// marked places of the script. Pages are compared with reviewed dumps kept in
// tests/screens/ (text and attributes of all 80 x 25 cells); a run with
// PELORIN_UPDATE_DUMPS=1 writes the dumps instead, for review.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "bbsfixture.h"
#include "config/config.h"
#include "driver/driver.h"
#include "frame_fixture.h"
#include "platform/dos/errors.h"
#include "platform/pc/console.h"
#include "platform/pc/headless.h"
#include "platform/pc/keyboard.h"

namespace setuptest {

// In a key script: take the page here (not a key the program sees).
constexpr uint16_t kSnap = 0xFFFF;

inline uint16_t Key(char c) { return platform::CharKey(c); }
inline uint16_t Ext(uint8_t scanCode) { return platform::ScanKey(scanCode); }
inline const uint16_t kEnter = Key('\r'), kEsc = Key('\x1B'), kSpace = Key(' '), kTab = Key('\t'),
                      kBackspace = Key('\b');
inline const uint16_t kUp = Ext(platform::scan::kUp), kDown = Ext(platform::scan::kDown),
                      kLeft = Ext(platform::scan::kLeft), kRight = Ext(platform::scan::kRight),
                      kHome = Ext(platform::scan::kHome), kEnd = Ext(platform::scan::kEnd),
                      kPgUp = Ext(platform::scan::kPgUp), kPgDn = Ext(platform::scan::kPgDn),
                      kIns = Ext(platform::scan::kIns), kDel = Ext(platform::scan::kDel),
                      kF1 = Ext(platform::scan::kF1);

// The keys that type a text.
inline std::vector<uint16_t> Type(std::string_view text) {
  std::vector<uint16_t> keys;
  for (char c : text) keys.push_back(Key(c));
  return keys;
}

// A script from pieces: single keys and typed texts.
struct Script {
  std::vector<uint16_t> keys;
  Script() = default;
  Script(std::initializer_list<uint16_t> k) : keys(k) {}
  Script& operator+=(const std::vector<uint16_t>& more) {
    keys.insert(keys.end(), more.begin(), more.end());
    return *this;
  }
  Script& operator+=(uint16_t k) {
    keys.push_back(k);
    return *this;
  }
};
inline Script operator+(Script s, const std::vector<uint16_t>& more) { return s += more; }
inline Script operator+(Script s, uint16_t k) { return s += k; }
inline Script operator+(Script s, const Script& more) { return s += more.keys; }

// Text and attributes of the whole page, as a dump file holds them.
inline std::string Page() { return platform::DumpText() + "\n\n" + platform::DumpAttrs() + "\n"; }

// The page, the cursor and the console as they were at a kSnap of a script.
struct Snap {
  std::string cells;  // the video page: character and attribute of each cell
  bool cursorShown = false;
  platform::ConsoleState console;

  static Snap Now() {
    return {std::string(reinterpret_cast<const char*>(platform::VideoMemory), platform::kPageBytes),
            !platform::Cursor.hidden(), platform::Console};
  }
  uint8_t Char(int col, int row) const { return cells[((row - 1) * 80 + col - 1) * 2]; }
  uint8_t Attr(int col, int row) const { return cells[((row - 1) * 80 + col - 1) * 2 + 1]; }
  std::string Text(int col, int row, int n) const {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(Char(col + i, row));
    return s;
  }
  std::string Attrs(int col, int row, int n) const {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(Attr(col + i, row));
    return s;
  }
  // Whether all n cells from (col, row) have the attribute.
  bool AllAttr(int col, int row, int n, uint8_t attr) const {
    return Attrs(col, row, n) == std::string(n, static_cast<char>(attr));
  }
};

// Scripted keys; at each kSnap the page is taken, as a dump (pages) and as
// cells with the cursor and console (snaps).
class ScriptHost : public platform::HeadlessHost {
 public:
  uint16_t WaitKey() override {
    while (!keys.empty() && keys.front() == kSnap) {
      keys.pop_front();
      pages.push_back(Page());
      snaps.push_back(Snap::Now());
    }
    return HeadlessHost::WaitKey();
  }
  // The page as a child program (the archiver) starts.
  void BeforeChild() override { childPages.push_back(Page()); }
  std::vector<std::string> pages;
  std::vector<Snap> snaps;
  std::vector<std::string> childPages;
};

// Runs one screen on the host with a script whose last key is the one that
// leaves the screen.
inline void RunScreen(ScriptHost& host, const Script& script, void (*screen)()) {
  host.keys.assign(script.keys.begin(), script.keys.end());
  try {
    screen();
  } catch (const ProgramEnd&) {
    ADD_FAILURE() << "the script ran out before the screen left";
    return;
  }
  EXPECT_TRUE(host.keys.empty()) << "the screen left with " << host.keys.size() << " keys unread";
}

// Compares a page with tests/screens/<name>.dump, saying which rows differ.
inline void ExpectPage(const std::string& page, const std::string& name) {
  std::string path = std::string(PELORIN_SCREENS_DIR) + "/" + name + ".dump";
  if (const char* update = std::getenv("PELORIN_UPDATE_DUMPS"); update && *update == '1') {
    fixture::WriteFile(path, page);
    return;
  }
  ASSERT_TRUE(fixture::Exists(path))
      << "no reference dump " << path << " (PELORIN_UPDATE_DUMPS=1 writes it)";
  std::string want = fixture::ReadFile(path);
  if (want == page) return;
  std::string actual = std::string(PELORIN_ACTUAL_DIR) + "/" + name + ".dump";
  std::filesystem::create_directories(PELORIN_ACTUAL_DIR);
  fixture::WriteFile(actual, page);
  std::string rows;
  std::size_t a = 0, b = 0;
  for (int line = 1; a < want.size() || b < page.size(); ++line) {
    std::size_t ea = want.find('\n', a), eb = page.find('\n', b);
    std::string wa = want.substr(a, ea == std::string::npos ? std::string::npos : ea - a);
    std::string pb = page.substr(b, eb == std::string::npos ? std::string::npos : eb - b);
    if (wa != pb) {
      rows += (line <= 25 ? "text row " + std::to_string(line)
                          : "attribute row " + std::to_string(line - 26)) +
              "\n  want: " + wa + "\n  got:  " + pb + "\n";
    }
    if (ea == std::string::npos || eb == std::string::npos) break;
    a = ea + 1;
    b = eb + 1;
  }
  ADD_FAILURE() << "page differs from " << path << " (the page is in " << actual << ")\n" << rows;
}

// A BBS of a few areas (area i: "Area i", DirName AREAi, AreaNumber 10 + i,
// one file present in its download directory) with a configuration file that
// selects the even areas, in a temporary directory.
struct Setup {
  fixture::TempDir root;
  fixture::BbsContent bbs;
  ConfigRecord config = fixture::DefaultConfig();
  bool writeConfig = true;

  explicit Setup(int areaCount = 3) {
    config.MasterHeader.assign("");
    config.RecentHeader.assign("");
    for (int i = 0; i < areaCount; ++i) {
      fixture::AreaData area = fixture::NumberedArea(i);
      area.files[0].date = "03/01/91";
      if (i % 2 == 0) config.AreaFlags[area.number] = 1;
      bbs.areas.push_back(area);
    }
  }

  void Build() {
    fixture::BuildBbs(root.path(), bbs);
    if (writeConfig) fixture::WriteFile(root / "PELORIN.CFG", fixture::ConfigBytes(config));
  }

  struct Ended {
    int status = -1;
    std::vector<std::string> told;
    std::vector<std::string> pages;       // at each kSnap of the script
    std::vector<Snap> snaps;              // the same
    std::vector<std::string> childPages;  // as each child program started
  };

  // Runs the program in the BBS's directory on 4 March 1991.
  Ended Run(const Script& script, const std::vector<std::string>& params = {}) {
    fixture::ChangeDir cd(root.path());
    ScriptHost host;
    host.today = {1991, 3, 4, 1};
    host.keys.assign(script.keys.begin(), script.keys.end());
    platform::SetHost(&host);
    Ended ended;
    ended.status = RunProgram(params);
    ended.told = host.told;
    ended.pages = host.pages;
    ended.snaps = host.snaps;
    ended.childPages = host.childPages;
    platform::SetHost(nullptr);
    return ended;
  }

  std::string Read(const std::string& name) const { return fixture::ReadFile(root / name); }
};

}  // namespace setuptest
