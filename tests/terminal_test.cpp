// The real terminal layer, driven inside tmux: the demo program draws a fixed
// page and logs the key words it reads; the pane's contents, colours, cursor
// and tty modes are read back through tmux.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bbsfixture.h"
#include "platform/dos/cp437.h"
#include "tmux_fixture.h"

namespace {

using namespace tmuxtest;

bool HaveTmux() { return Have("tmux"); }

// The pane's directory, made before the pane starts and removed after it ends.
struct DemoDir {
  fixture::TempDir dir;
};

// The demo program in a pane: it draws a fixed page and logs the key words it
// reads to the file "keys" (and its pid to "keys.pid"). With job control, a
// shell runs it that takes the terminal back when the program stops, and
// continues it (fg) once the file "go" is there; held, it starts once the
// file "start" is there. `env` sets variables of its environment (A=1 B=2).
enum class Start { kAtOnce, kJobControl, kHeld };

class DemoPane : private DemoDir, public Pane {
 public:
  DemoPane(const std::string& term, const std::string& locale, Start start = Start::kAtOnce,
           const std::string& env = "")
      : Pane(dir.path(), env + " " + Command(dir.path(), start), term, locale) {}

  bool WaitForPage() const {
    return WaitUntil([&] {
      auto screen = Screen();
      return !screen.empty() && screen[0].find("Pelorin v1.00b") != std::string::npos &&
             fixture::Exists(Path("keys.pid"));
    });
  }
  std::vector<std::string> Keys() const { return Lines(File("keys")); }
  int Pid() const { return std::atoi(File("keys.pid").c_str()); }

 private:
  static std::string Command(const std::string& dir, Start start) {
    std::string demo = "'" PELORIN_TTYDEMO "' '" + dir + "/keys'";
    if (start == Start::kHeld)
      return "sh -c 'while [ ! -e start ]; do sleep 0.02; done; exec \"$0\" \"$@\"' " + demo;
    if (start == Start::kAtOnce) return demo;
    return "bash -c \"set -m; " + demo + "; while [ ! -e go ]; do sleep 0.05; done; fg\"";
  }
};

// The colours of one cell of a captured line, from the SGR sequences before it.
struct Style {
  int fg = 39, bg = 49;
  bool bold = false;
};

Style StyleAt(const std::string& line, int column) {
  Style style;
  int col = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    unsigned char c = line[i];
    if (c == 0x1B && i + 1 < line.size() && line[i + 1] == '[') {
      size_t end = line.find('m', i);
      std::istringstream params(line.substr(i + 2, end - i - 2));
      for (std::string p; std::getline(params, p, ';');) {
        int n = p.empty() ? 0 : std::atoi(p.c_str());
        if (n == 0) style = Style{};
        if (n == 1) style.bold = true;
        if (n == 22) style.bold = false;
        if ((n >= 30 && n <= 39) || (n >= 90 && n <= 97)) style.fg = n;
        if (n >= 40 && n <= 49) style.bg = n;
      }
      i = end;
    } else if (c >= 0x20 && (c & 0xC0) != 0x80) {
      if (++col == column) return style;
    }
  }
  return style;
}

// The SGR colour of a PC colour, as foreground or background.
int Sgr(int pc, bool background) {
  static const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return (background ? 40 : 30) + kAnsi[pc & 7];
}

bool HasForeground(const Style& style, int pc, bool sixteen) {
  if (pc < 8) return style.fg == Sgr(pc, false) && !style.bold;
  if (sixteen) return style.fg == Sgr(pc, false) + 60;
  return style.fg == Sgr(pc, false) && style.bold;
}

struct TermCase {
  const char* term;
  const char* locale;
  bool utf8;
  bool sixteen;  // the terminal has bright colours of its own
};

const TermCase kTerms[] = {
    {"xterm-256color", "C.UTF-8", true, true},
    {"linux", "C.UTF-8", true, false},
    {"xterm-256color", "C", false, true},
    {"linux", "C", false, false},
};

std::string Where(const TermCase& c) { return std::string(c.term) + " " + c.locale; }

TEST(TerminalTest, PageShowsGlyphsAndColours) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  for (const TermCase& c : kTerms) {
    SCOPED_TRACE(Where(c));
    DemoPane pane(c.term, c.locale);
    ASSERT_TRUE(pane.WaitForPage());
    auto screen = pane.Screen();
    auto coloured = pane.Screen(true);
    ASSERT_GE(screen.size(), 24u);
    ASSERT_GE(coloured.size(), 24u);

    // Nothing but text, SGR sequences and the shifts into line drawing.
    for (const std::string& line : coloured) {
      for (size_t i = 0; i < line.size(); ++i) {
        unsigned char b = line[i];
        if (b == 0x1B) {
          EXPECT_EQ(line[i + 1], '[');
        } else {
          EXPECT_TRUE(b >= 0x20 || b == 0x0E || b == 0x0F) << "byte " << int(b);
        }
        if (!c.utf8) {
          EXPECT_LT(b, 0x80);
        }
      }
    }

    if (c.utf8) {
      EXPECT_EQ(screen[0].rfind(" Pelorin v1.00b ß (beta)", 0), 0u);
      std::string shade;
      for (int i = 0; i < 80; ++i) shade += "░";
      EXPECT_EQ(screen[1], shade);
      EXPECT_EQ(screen[24], shade);  // the bottom-right cell too
      EXPECT_NE(screen[2].find("┌──────────┐░░░╔══════════╗░░░╓──────────╖░░░╒══════════╕"),
                std::string::npos);
      EXPECT_NE(screen[6].find("└──────────┘░░░╚══════════╝░░░╙──────────╜░░░╘══════════╛"),
                std::string::npos);
      for (int row = 0; row < 8; ++row) {
        std::string codes = "░░";
        for (int code = row * 32; code < row * 32 + 32; ++code) {
          codes += platform::Cp437ToUtf8(static_cast<uint8_t>(code));
        }
        EXPECT_EQ(screen[16 + row].rfind(codes, 0), 0u) << "codes from " << row * 32;
      }
    } else {
      EXPECT_EQ(screen[0].rfind(" Pelorin v1.00b B (beta)", 0), 0u);
      // Line drawing through the alternate character set: tmux shows its
      // letters, with the shift into that set in the coloured capture.
      EXPECT_NE(coloured[2].find('\x0E'), std::string::npos);
      EXPECT_NE(screen[2].find("lqqqqqqqqqqkaaalqqqqqqqqqqk"), std::string::npos);
      EXPECT_NE(screen[3].find("x          x"), std::string::npos);
      EXPECT_EQ(screen[16].rfind("aa oo*`**~?o?????*><|!PS-|^v><L-^v", 0), 0u);
      EXPECT_EQ(screen[20].rfind("aaCueaaaaceeeiiiAAEaAooouuyOUc}YPf", 0), 0u);
    }

    Style title = StyleAt(coloured[0], 2);
    EXPECT_TRUE(HasForeground(title, 15, c.sixteen));
    EXPECT_EQ(title.bg, Sgr(3, true));
    Style backdrop = StyleAt(coloured[1], 1);
    EXPECT_TRUE(HasForeground(backdrop, 3, c.sixteen));
    EXPECT_EQ(backdrop.bg, Sgr(0, true));
    // The colour grid: row 8 + background, column 3 + 2 * foreground.
    for (int fg : {1, 4, 6, 7, 9, 12, 14}) {
      Style cell = StyleAt(coloured[7 + 2], 3 + fg * 2);
      EXPECT_TRUE(HasForeground(cell, fg, c.sixteen)) << "foreground " << fg;
    }
    for (int bg : {1, 4, 6}) {
      EXPECT_EQ(StyleAt(coloured[7 + bg], 3 + 15 * 2).bg, Sgr(bg, true)) << "background " << bg;
    }
    EXPECT_EQ(pane.Show("#{cursor_flag}"), "0");
  }
}

struct KeyCase {
  const char* keys;  // as send-keys takes them
  const char* word;
};

TEST(TerminalTest, KeysArriveAsPcCodes) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  // The keys of the terminal's description, a few that the key decoder reads
  // (how each sequence decodes is the key decoder's test), and the control
  // keys that the tty's flow control, quit and suspend characters would take.
  const KeyCase keys[] = {
      {"Up", "4800"},
      {"Down", "5000"},
      {"Left", "4B00"},
      {"Right", "4D00"},
      {"Home", "4700"},
      {"End", "4F00"},
      {"PPage", "4900"},
      {"NPage", "5100"},
      {"IC", "5200"},
      {"DC", "5300"},
      {"F1", "3B00"},
      {"F5", "3F00"},
      {"F9", "4300"},
      {"BSpace", "0E08"},
      {"Escape", "011B"},
      {"Enter", "1C0D"},
      {"a", "1E61"},
      {"M-a", "1E00"},
      {"-l ß", "00E1"},
      {"C-s", "1F13"},
      {"C-q", "1011"},
      {"'C-\\'", "2B1C"},
      // Ctrl, Shift and Alt with a cursor key: the plain key.
      {"C-Left", "4B00"},
      {"C-Right", "4D00"},
      {"S-Up", "4800"},
      {"M-Down", "5000"},
      {"C-Home", "4700"},
      {"S-End", "4F00"},
  };
  for (const char* term : {"xterm-256color", "linux", "screen"}) {
    SCOPED_TRACE(term);
    DemoPane pane(term, "C.UTF-8");
    ASSERT_TRUE(pane.WaitForPage());
    size_t n = 0;
    for (const KeyCase& k : keys) {
      pane.Send(k.keys);
      ++n;
      bool arrived = WaitUntil([&] { return pane.Keys().size() >= n; }, milliseconds(5000));
      ASSERT_TRUE(arrived) << k.keys;
      EXPECT_EQ(pane.Keys()[n - 1], k.word) << k.keys;
    }
    // F2 shows the cursor at the console's position, column 10 row 20.
    pane.Send("F2");
    EXPECT_TRUE(WaitUntil([&] { return pane.Show("#{cursor_flag}") == "1"; }));
    EXPECT_EQ(pane.Show("#{cursor_x},#{cursor_y}"), "9,19");
    pane.Send("F10");
    ASSERT_TRUE(pane.WaitForEnd());
    EXPECT_EQ(pane.Status(), 0);
    EXPECT_EQ(pane.File("after"), pane.File("before"));
    EXPECT_EQ(pane.Show("#{alternate_on}"), "0");
    // What the program told the user comes after the page is gone.
    EXPECT_TRUE(WaitUntil([&] {
      return pane.Tmux("capture-pane -p").find("ttydemo: the terminal is given back") !=
             std::string::npos;
    }));
  }
}

TEST(TerminalTest, EscapeArrivesAtOnce) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  DemoPane pane("xterm-256color", "C.UTF-8");
  ASSERT_TRUE(pane.WaitForPage());
  // The best of three, so that one slow moment of a busy machine is no failure.
  auto best = milliseconds::max();
  for (size_t n = 1; n <= 3; ++n) {
    auto start = Clock::now();
    pane.Send("Escape");
    ASSERT_TRUE(WaitUntil([&] { return pane.Keys().size() >= n; }));
    best = std::min(best, std::chrono::duration_cast<milliseconds>(Clock::now() - start));
    EXPECT_EQ(pane.Keys()[n - 1], "011B");
  }
  EXPECT_LT(best.count(), 100);
}

// With ESCDELAY the rest of a key's sequence may come that much later: an
// arrow split 40 ms apart (after its Esc, or inside the sequence) is one
// arrow with ESCDELAY=100; split after its Esc, an Esc and letters with the
// default 25 ms.
// Tried up to three times, so that one slow moment of a busy machine (a gap
// of more than 100 ms) is no failure.
TEST(TerminalTest, EscDelayJoinsASplitArrow) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  const char* splits[][2] = {{"1b", "4f 41"}, {"1b 4f", "41"}};
  for (auto& split : splits) {
    SCOPED_TRACE(split[0]);
    std::string send = std::string("send-keys -H ") + split[0] +
                       " \\; run-shell 'sleep 0.04' \\; send-keys -H " + split[1] +
                       " \\; send-keys x";
    // The keys that one split arrow and the marker x give.
    auto typed = [&](const DemoPane& pane) {
      size_t before = pane.Keys().size();
      pane.Tmux(send);
      EXPECT_TRUE(
          WaitUntil([&] { return pane.Keys().size() > before && pane.Keys().back() == "2D78"; }));
      std::vector<std::string> keys = pane.Keys();
      return std::vector<std::string>(keys.begin() + static_cast<long>(before), keys.end() - 1);
    };
    {
      DemoPane pane("xterm-256color", "C.UTF-8", Start::kAtOnce, "ESCDELAY=100");
      ASSERT_TRUE(pane.WaitForPage());
      std::vector<std::string> keys;
      for (int attempt = 0; attempt < 3 && keys != std::vector<std::string>{"4800"}; ++attempt)
        keys = typed(pane);
      EXPECT_EQ(keys, std::vector<std::string>{"4800"});
    }
    if (&split == &splits[0]) {
      DemoPane pane("xterm-256color", "C.UTF-8");
      ASSERT_TRUE(pane.WaitForPage());
      std::vector<std::string> keys = typed(pane);
      ASSERT_FALSE(keys.empty());
      EXPECT_EQ(keys[0], "011B");
    }
  }
}

struct ModesCase {
  const char* term;
  const char* locale;
  bool meta;  // the 8-bit meta mode is turned on (and off again)
};

// What the program writes to the terminal, from its start: the 8-bit meta
// mode only outside a UTF-8 locale, and off again at the end; bracketed paste
// on (the standard mode where the description lacks it) and off at the end.
TEST(TerminalTest, ModesAreGivenBack) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  const ModesCase cases[] = {
      {"xterm-256color", "C.UTF-8", false},
      {"xterm-256color", "C", true},
      {"screen", "C.UTF-8", false},
  };
  for (const ModesCase& c : cases) {
    SCOPED_TRACE(std::string(c.term) + " " + c.locale);
    DemoPane pane(c.term, c.locale, Start::kHeld);
    pane.Tmux("pipe-pane -O 'cat >>" + pane.Path("written") + "'");
    fixture::WriteFile(pane.Path("start"), "");
    ASSERT_TRUE(pane.WaitForPage());
    pane.Send("F10");
    ASSERT_TRUE(pane.WaitForEnd());
    ASSERT_TRUE(WaitUntil(
        [&] { return pane.File("written").find("terminal is given back") != std::string::npos; }));
    std::string written = pane.File("written");
    size_t metaOn = written.rfind("\x1B[?1034h"), metaOff = written.rfind("\x1B[?1034l");
    if (c.meta) {
      ASSERT_NE(metaOn, std::string::npos);
      ASSERT_NE(metaOff, std::string::npos);
      EXPECT_GT(metaOff, metaOn);
    } else {
      EXPECT_EQ(metaOn, std::string::npos);
    }
    size_t pasteOn = written.rfind("\x1B[?2004h"), pasteOff = written.rfind("\x1B[?2004l");
    ASSERT_NE(pasteOn, std::string::npos);
    ASSERT_NE(pasteOff, std::string::npos);
    EXPECT_GT(pasteOff, pasteOn);
  }
}

struct SignalCase {
  int signal;
  int status;  // as the shell reports it
};

TEST(TerminalTest, SignalsGiveTheTerminalBack) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  const SignalCase cases[] = {{SIGTERM, 143}, {SIGHUP, 129}, {SIGINT, 130}, {SIGSEGV, 139}};
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(c.signal);
    DemoPane pane("xterm-256color", "C.UTF-8");
    ASSERT_TRUE(pane.WaitForPage());
    ASSERT_GT(pane.Pid(), 0);
    kill(pane.Pid(), c.signal);
    ASSERT_TRUE(pane.WaitForEnd());
    EXPECT_EQ(pane.Status(), c.status);
    EXPECT_FALSE(pane.File("before").empty());
    EXPECT_EQ(pane.File("after"), pane.File("before"));
    EXPECT_EQ(pane.Show("#{alternate_on},#{cursor_flag}"), "0,1");
  }
}

// A child program gets no terminal input, and the program's screen and
// modes stay.
TEST(TerminalTest, ChildProgramRunsBesideTheScreen) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  DemoPane pane("xterm-256color", "C.UTF-8");
  ASSERT_TRUE(pane.WaitForPage());
  pane.Send("F3");
  ASSERT_TRUE(WaitUntil([&] { return !pane.File("child-stdin").empty(); }));
  EXPECT_EQ(pane.File("child-stdin"), "1\n");  // not a terminal
  EXPECT_EQ(pane.Show("#{alternate_on}"), "1");
  // Still in the program's modes: a single letter arrives without Enter
  // (typed again until the child has ended: keys typed before are dropped).
  ASSERT_TRUE(WaitUntil([&] {
    if (pane.Keys().size() >= 2) return true;
    pane.Send("a");
    std::this_thread::sleep_for(milliseconds(50));
    return false;
  }));
  EXPECT_EQ(pane.Keys()[1], "1E61");
  EXPECT_TRUE(WaitUntil([&] {
    auto screen = pane.Screen();
    return screen.size() >= 3 && screen[0].rfind(" Pelorin v1.00b", 0) == 0 &&
           screen[2].find("┌──────────┐") != std::string::npos;
  }));
  pane.Send("F10");
  ASSERT_TRUE(pane.WaitForEnd());
  EXPECT_EQ(pane.File("after"), pane.File("before"));
}

// Below 80 x 25 the notice hides the page: keys are thrown away, as they
// would act on screens that cannot be seen, but for Ctrl+C, which ends the
// run as anywhere.
TEST(TerminalTest, SmallTerminalShowsNoticeAndThrowsKeysAway) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  DemoPane pane("xterm-256color", "C.UTF-8");
  ASSERT_TRUE(pane.WaitForPage());
  pane.Tmux("resize-window -x 60 -y 20");
  EXPECT_TRUE(WaitUntil([&] {
    std::string shown = pane.Tmux("capture-pane -p");
    return shown.find("this one is 60 x 20.") != std::string::npos &&
           shown.find("Ctrl+C ends without saving.") != std::string::npos;
  }));
  pane.Send("q Enter");
  pane.Tmux("resize-window -x 90 -y 30");
  EXPECT_TRUE(WaitUntil([&] {
    auto screen = pane.Screen();
    return !screen.empty() && screen[0].rfind(" Pelorin v1.00b", 0) == 0 &&
           screen[2].find("┌──────────┐") != std::string::npos;
  }));
  pane.Send("a");
  ASSERT_TRUE(WaitUntil([&] { return pane.Keys().size() == 1; }));
  EXPECT_EQ(pane.Keys()[0], "1E61");  // the first key that arrived
  pane.Tmux("resize-window -x 60 -y 20");
  EXPECT_TRUE(WaitUntil(
      [&] { return pane.Tmux("capture-pane -p").find("this one is") != std::string::npos; }));
  pane.Send("C-c");
  ASSERT_TRUE(pane.WaitForEnd());
  EXPECT_EQ(pane.Status(), 130);
  EXPECT_EQ(pane.Keys().size(), 1u);
}

// Pasted text goes into an open field (where the cursor shows) as typed
// characters, without its control characters and escape bytes; a paste
// elsewhere is dropped whole. Mouse bytes that arrive unasked are dropped.
TEST(TerminalTest, PasteOnlyIntoAFieldAndNoMouseBytes) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  for (const char* term : {"xterm-256color", "tmux-256color", "linux"}) {
    SCOPED_TRACE(term);
    DemoPane pane(term, "C.UTF-8");
    ASSERT_TRUE(pane.WaitForPage());
    pane.Tmux("set-buffer -b p -- \"$(printf 'q\\r')\"");
    pane.Tmux("paste-buffer -p -b p");
    pane.Send("-H 1b 5b 4d 20 21 21");  // an X10 mouse report
    pane.Send("x");
    ASSERT_TRUE(WaitUntil([&] { return !pane.Keys().empty() && pane.Keys().back() == "2D78"; }));
    EXPECT_EQ(pane.Keys(), (std::vector<std::string>{"2D78"}));
    pane.Send("F2");  // the cursor shows: a field is open
    ASSERT_TRUE(WaitUntil([&] { return pane.Show("#{cursor_flag}") == "1"; }));
    pane.Tmux("set-buffer -b p -- \"$(printf 'ab\\033[A\\tc\\r')\"");
    pane.Tmux("paste-buffer -p -b p");
    pane.Send("y");
    ASSERT_TRUE(WaitUntil([&] { return pane.Keys().back() == "1579"; }));
    // Its Esc is dropped, and the rest typed; where the description has
    // "ESC [ A" for the Up key (linux), the library reads the key, dropped.
    std::vector<std::string> typed = {"2D78", "3C00", "1E61", "3062",
                                      "1A5B", "1E41", "2E63", "1579"};
    if (std::string(term) == "linux") typed = {"2D78", "3C00", "1E61", "3062", "2E63", "1579"};
    EXPECT_EQ(pane.Keys(), typed);
    pane.Send("F10");
    ASSERT_TRUE(pane.WaitForEnd());
    EXPECT_EQ(pane.Status(), 0);
  }
}

// Ctrl+Z gives the terminal back and stops the program; continued by fg, it
// takes the screen again as it was, the cursor where it was.
TEST(TerminalTest, CtrlZSuspendsAndContinues) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  for (const char* term : {"xterm-256color", "linux"}) {
    SCOPED_TRACE(term);
    DemoPane pane(term, "C.UTF-8", Start::kJobControl);
    ASSERT_TRUE(pane.WaitForPage());
    std::string shown = std::string(term) == "linux" ? "0,1,9,19" : "1,1,9,19";
    pane.Send("F2");
    ASSERT_TRUE(WaitUntil([&] { return pane.Show("#{cursor_flag}") == "1"; }));
    pane.Send("C-z");
    auto stopped = [&] {
      std::string stat = fixture::ReadFile("/proc/" + std::to_string(pane.Pid()) + "/stat");
      size_t end = stat.rfind(')');
      return end != std::string::npos && stat.size() > end + 2 && stat[end + 2] == 'T';
    };
    ASSERT_TRUE(WaitUntil(stopped));
    EXPECT_EQ(pane.Show("#{alternate_on}"), "0");
    EXPECT_EQ(Output("stty -g -F " + pane.Show("#{pane_tty}")), pane.File("before"));
    fixture::WriteFile(pane.Path("go"), "");
    EXPECT_TRUE(WaitUntil([&] {
      auto screen = pane.Screen();
      // (The linux description has no alternate screen.)
      return pane.Show("#{alternate_on},#{cursor_flag},#{cursor_x},#{cursor_y}") == shown &&
             screen.size() >= 3 && screen[2].find("┌──────────┐") != std::string::npos;
    }));
    pane.Send("a");
    ASSERT_TRUE(WaitUntil([&] { return pane.Keys().size() >= 2; }));
    EXPECT_EQ(pane.Keys(), (std::vector<std::string>{"3C00", "1E61"}));
    pane.Send("F10");
    ASSERT_TRUE(pane.WaitForEnd());
    EXPECT_EQ(pane.Status(), 0);
    EXPECT_EQ(pane.File("after"), pane.File("before"));
  }
}

// A terminal that goes away without a hang-up signal reaching the program
// (its script ignores hang-ups) ends the run as a hang-up does: at once,
// with 129, nothing saved.
TEST(TerminalTest, VanishedTerminalEndsTheRun) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  DemoDir dir;
  fixture::BbsContent bbs;
  bbs.areas = {fixture::NumberedArea(0)};
  fixture::BuildBbs(dir.dir.path(), bbs);
  Pane pane(dir.dir.path(), "sh -c 'trap \"\" HUP; \"" PELORIN_BINARY "\"; echo $? > hup-status'",
            "xterm-256color", "C.UTF-8");
  ASSERT_TRUE(WaitUntil([&] {
    auto screen = pane.Screen();
    return screen.size() > 3 && screen[3].find("Areas selection") != std::string::npos;
  }));
  pane.Send("c");  // a screen open, its changes unsaved
  pane.Tmux("kill-server");
  ASSERT_TRUE(WaitUntil([&] { return fixture::Exists(pane.Path("hup-status")); }));
  EXPECT_EQ(pane.File("hup-status"), "129\n");
  EXPECT_FALSE(fixture::Exists(pane.Path("PELORIN.CFG")));
}

// Ctrl+C ends the program at once, with the status of SIGINT and the terminal
// as it was, whether it waits for a key or is busy (as a list run is).
TEST(TerminalTest, CtrlCEndsTheRun) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  for (bool busy : {false, true}) {
    SCOPED_TRACE(busy ? "busy" : "waiting for a key");
    DemoPane pane("xterm-256color", "C.UTF-8");
    ASSERT_TRUE(pane.WaitForPage());
    if (busy) {
      pane.Send("F4");
      ASSERT_TRUE(WaitUntil([&] { return fixture::Exists(pane.Path("busy")); }));
    }
    pane.Send("C-c");
    ASSERT_TRUE(pane.WaitForEnd());  // well before the 20 seconds of being busy
    EXPECT_EQ(pane.Status(), 130);
    EXPECT_EQ(pane.Keys().size(), busy ? 1u : 0u);
    EXPECT_FALSE(pane.File("before").empty());
    EXPECT_EQ(pane.File("after"), pane.File("before"));
    EXPECT_EQ(pane.Show("#{alternate_on},#{cursor_flag}"), "0,1");
  }
}

// A batch run without a terminal never touches one: it runs to its end with
// no terminal error and no escape sequence in what it writes.
TEST(TerminalTest, BatchRunWithoutTerminal) {
  fixture::TempDir dir;
  fixture::BbsContent bbs;
  fixture::AreaData area;
  area.files.resize(2);
  bbs.areas = {area};
  fixture::BuildBbs(dir.path(), bbs);
  ConfigRecord config = fixture::DefaultConfig();
  config.AreaFlags[0] = 1;
  fixture::WriteFile(dir / "PELORIN.CFG", fixture::ConfigBytes(config));
  std::string command = "cd '" + dir.path() +
                        "' && TERM=xterm-256color '" PELORIN_BINARY "' -M -N </dev/null >out 2>err";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(fixture::ReadFile(dir / "out"), "");
  EXPECT_EQ(fixture::ReadFile(dir / "err"), "");
  EXPECT_TRUE(fixture::Exists(dir / "Pelorin.Lst"));
  EXPECT_TRUE(fixture::Exists(dir / "Pelorin.New"));
}

bool Has(const std::string& line, const char* text) { return line.find(text) != std::string::npos; }

// The real program on a small BBS, in a pane; its archiver (arc.sh) writes
// its process group's id into the archive's name and goes on as given.
class ProgramPane : private DemoDir, public Pane {
 public:
  explicit ProgramPane(const std::string& archiver, const std::string& term = "xterm-256color",
                       const std::string& options = "")
      : Pane(Built(dir.path(), archiver), "env -u COMSPEC '" PELORIN_BINARY "'" + options, term,
             "C.UTF-8") {}

  bool WaitForScreen(const std::function<bool(const std::vector<std::string>&)>& shown) const {
    return WaitUntil([&] {
      auto screen = Screen();
      return screen.size() >= 25 && shown(screen);
    });
  }

  // Leaves the Lists pop-up with Esc and ends from the menu without saving.
  bool QuitFromLists() const {
    Send("Escape");
    if (!WaitForScreen([](auto& s) { return !Has(s[7], " Master "); })) return false;
    Send("q");
    if (!WaitForScreen([](auto& s) { return Has(s[13], "Save setup?"); })) return false;
    Send("n");
    return WaitForEnd();
  }

  // Makes the Master list from the Lists pop-up; the archiver's group once
  // it runs (0 when it does not).
  pid_t StartMasterList() const {
    if (!WaitForScreen([](auto& s) { return Has(s[0], "Pelorin v1.00b"); })) return 0;
    Send("l");
    if (!WaitForScreen([](auto& s) { return Has(s[7], " Master "); })) return 0;
    Send("m");
    if (!WaitUntil([&] { return !File("Pelorin.Zip").empty(); })) return 0;
    return std::atoi(File("Pelorin.Zip").c_str());
  }

 private:
  static const std::string& Built(const std::string& dir, const std::string& archiver) {
    fixture::BbsContent bbs;
    fixture::AreaData area;
    area.name = "Area of the test";
    area.files.resize(2);
    bbs.areas = {area};
    fixture::BuildBbs(dir, bbs);
    ConfigRecord config = fixture::DefaultConfig();
    config.AreaFlags[0] = 1;
    config.ArchiveCmd.assign("sh arc.sh %1 %2");
    fixture::WriteFile(dir + "/PELORIN.CFG", fixture::ConfigBytes(config));
    fixture::WriteFile(dir + "/arc.sh",
                       "cut -d' ' -f5 /proc/$$/stat >\"$1.tmp\"\n"
                       "mv \"$1.tmp\" \"$1\"\n" +
                           archiver + "\n");
    return dir;
  }
};

// While the archiver runs, the screen stays with the progress panel, and
// keys typed meanwhile are thrown away: an r (the Recent list) typed then
// makes nothing.
TEST(TerminalTest, ScreenStaysWhileTheArchiverRuns) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  ProgramPane pane("sleep 1; touch done");
  ASSERT_GT(pane.StartMasterList(), 0);
  auto screen = pane.Screen();
  ASSERT_GE(screen.size(), 25u);
  EXPECT_TRUE(Has(screen[0], "Pelorin v1.00b"));
  EXPECT_TRUE(Has(screen[7], "Area of the test")) << screen[7];
  EXPECT_EQ(pane.Show("#{alternate_on},#{cursor_flag}"), "1,0");
  pane.Type("r");
  ASSERT_TRUE(WaitUntil([&] { return fixture::Exists(pane.Path("done")); }));
  // The list run's end paints the Lists pop-up again.
  ASSERT_TRUE(pane.WaitForScreen(
      [](auto& s) { return Has(s[7], " Master ") && !Has(s[7], "Area of the test"); }));
  // Its note below the pop-up takes the next key.
  ASSERT_TRUE(pane.WaitForScreen([](auto& s) { return Has(s[14], "Master list made"); }));
  pane.Send("Escape");
  ASSERT_TRUE(pane.WaitForScreen([](auto& s) { return !Has(s[14], "Master list made"); }));
  ASSERT_TRUE(pane.QuitFromLists());
  EXPECT_EQ(pane.Status(), 0);
  EXPECT_TRUE(fixture::Exists(pane.Path("Pelorin.Lst")));
  EXPECT_FALSE(fixture::Exists(pane.Path("Pelorin.New")));
  EXPECT_EQ(pane.File("after"), pane.File("before"));
}

// A paste on the main menu acts as no key, also on a terminal whose
// description has no bracketed paste: "lm" pasted makes no Master list.
TEST(TerminalTest, PasteOnTheMenuMakesNoList) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  ProgramPane pane("true", "screen");
  ASSERT_TRUE(pane.WaitForScreen([](auto& s) { return Has(s[3], "Areas selection"); }));
  pane.Tmux("set-buffer -b p lm");
  pane.Tmux("paste-buffer -p -b p");
  pane.Send("l");  // read after the paste: the Lists pop-up opens, nothing made
  ASSERT_TRUE(pane.WaitForScreen([](auto& s) { return Has(s[7], " Master "); }));
  EXPECT_FALSE(fixture::Exists(pane.Path("Pelorin.Lst")));
  ASSERT_TRUE(pane.QuitFromLists());
  EXPECT_EQ(pane.Status(), 0);
  EXPECT_FALSE(fixture::Exists(pane.Path("Pelorin.Lst")));
}

// A batch run from a terminal: what the archiver writes to its standard
// error would land on the screen and be wiped with it; it is kept and reaches
// the terminal after the screens end, before the program's own line.
TEST(TerminalTest, ArchiverStandardErrorOutlivesTheScreen) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  ProgramPane pane("echo ARCHIVER STDERR LINE >&2; exit 9", "xterm-256color", " -M");
  ASSERT_TRUE(pane.WaitForEnd());
  EXPECT_EQ(pane.Status(), 102);
  std::vector<std::string> screen = pane.Screen();
  auto line = std::find_if(screen.begin(), screen.end(),
                           [](const std::string& s) { return Has(s, "ARCHIVER STDERR LINE"); });
  ASSERT_NE(line, screen.end()) << pane.Tmux("capture-pane -p");
  ASSERT_NE(line + 1, screen.end());
  EXPECT_TRUE(Has(line[1], "Archiver ended with status 9: ")) << line[1];
}

// Ctrl+C while the archiver runs ends the run at once with 130, and the
// archiver's whole group with it.
TEST(TerminalTest, CtrlCEndsTheArchiverToo) {
  if (!HaveTmux()) GTEST_SKIP() << "tmux is not installed";
  ProgramPane pane("sleep 1000 & sleep 1000");
  pid_t group = pane.StartMasterList();
  ASSERT_GT(group, 0);
  ASSERT_EQ(kill(-group, 0), 0);
  pane.Send("C-c");
  ASSERT_TRUE(pane.WaitForEnd());
  EXPECT_EQ(pane.Status(), 130);
  errno = 0;
  EXPECT_EQ(kill(-group, 0), -1);
  EXPECT_EQ(errno, ESRCH);
  EXPECT_EQ(pane.File("after"), pane.File("before"));
}

}  // namespace
