// The terminal host: shows the video page on a real terminal through ncurses
// and reads its keys as the PC's BIOS would give them. The page itself stays
// code page 437 bytes and PC attributes; only a flush translates, and only the
// cells that changed since the last flush.
#include "platform/pc/terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/cp437.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/keydecode.h"
#include "platform/pc/termcaps.h"
#include "platform/pc/termcolours.h"
#include "platform/pc/termglyphs.h"
#include "platform/pc/termkeys.h"
#include "platform/pc/video.h"
#include "platform/pc/videobios.h"
#include "platform/sys/clock.h"
#include "platform/sys/env.h"
#include "platform/sys/signals.h"
#include "platform/sys/syscalls.h"

namespace platform {
namespace {

constexpr int64_t kFlushIntervalNs = 40'000'000;
constexpr int kKeyPollMs = 100;  // how often a key wait looks at the signals
constexpr int kEscDelayMs = 25;  // the wait for the rest of a key sequence, unless ESCDELAY says
constexpr int kMaxEscDelayMs = 10000;

uint16_t Word(uint8_t scan, uint8_t ch) { return static_cast<uint16_t>(scan << 8 | ch); }

// The key word of Ctrl+Z, the suspend key.
uint16_t SuspendWord() { return Word(LetterScan('z'), 0x1A); }

// The wait after an Esc for the rest of a key's sequence, in milliseconds:
// ESCDELAY as the library reads it (a number), else our own default, short
// enough for an Esc to act at once.
int EscapeDelay() {
  std::string value = dos::GetEnv("ESCDELAY");
  if (value.empty()) return kEscDelayMs;
  int ms = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return kEscDelayMs;
    ms = std::min(ms * 10 + (c - '0'), kMaxEscDelayMs);
  }
  return ms;
}

// Whether the terminal has gone (hung up, closed): its input then ends at
// once on every read, which would otherwise look like no key forever.
bool InputGone() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (sys::Poll(&input, 1, 0) < 0) return false;
  return (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

class TerminalHost : public Host {
 public:
  TerminalHost(SCREEN* screen, const termios& modes, bool utf8);
  ~TerminalHost() override;

  bool Interactive() const override { return true; }
  uint16_t WaitKey() override;
  bool KeyWaiting() override;
  void ScreenChanged(bool urgent) override;
  Date Today() override { return dos::SystemDate(); }
  void BeforeChild() override;
  void AfterChild() override;
  void TellUser(const std::string& line) override;
  void Restore() override;

 private:
  void ArmCrash();
  void Flush();
  void DrawCell(int index);
  void PlaceCursor();
  void ShowSizeNotice(int cols, int rows);
  void Repaint();
  void ReadKey(int timeoutMs);
  void NoCharacter(bool timedOut);
  void TakeKey(const DecodedKey& key);
  void FunctionKeyRead(wint_t key);
  int NextCharacter(int timeoutMs);
  void DropMouseReport();
  void Suspend();
  void SetOwnModes(bool on);

  SCREEN* screen_;
  termios modes_;
  bool utf8_;
  int escDelay_ = kEscDelayMs;
  std::string metaOff_;  // what ends the 8-bit meta mode, where it was turned on
  bool restored_ = false;
  bool inChild_ = false;
  TermColours colours_;
  wchar_t wide_[256] = {};
  uint8_t shadow_[kPageBytes] = {};
  bool shadowValid_ = false;
  bool noticeShown_ = false;
  bool dirty_ = true;
  int cursorVisible_ = -1;
  int64_t lastFlushNs_ = 0;  // dos::MonotonicNs
  std::deque<uint16_t> keys_;
  std::u32string pending_;  // characters read and not yet decoded
  bool pasting_ = false;    // inside a bracketed paste
  bool pasteKept_ = false;  // and it goes into the open field
  PasteMode paste_;
  std::vector<std::string> told_;
};

TerminalHost::TerminalHost(SCREEN* screen, const termios& modes, bool utf8)
    : screen_(screen), modes_(modes), utf8_(utf8) {
  escDelay_ = EscapeDelay();
  set_escdelay(escDelay_);
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  // The meta mode makes Alt send 8-bit characters, which a UTF-8 locale
  // reads as broken characters: there it stays as the terminal has it.
  if (!utf8_) metaOff_ = Capability("rmm");
  KeepInterruptKey(STDOUT_FILENO);
  paste_ = PasteMode::OfTerminal();
  SetOwnModes(true);
  def_prog_mode();  // the library keeps a copy of the program's modes and sets it again at times
  colours_.SetUp();
  for (int code = 0; code < 256; ++code) wide_[code] = WideGlyph(static_cast<uint8_t>(code));
  ArmCrash();
}

TerminalHost::~TerminalHost() {
  Restore();
  delscreen(screen_);
}

// The modes of ours that the library does not end by itself (bracketed
// paste, the meta mode): on when the screen is taken, off before it is
// given back.
void TerminalHost::SetOwnModes(bool on) {
  paste_.Set(on);
  if (utf8_) return;
  if (on) {
    meta(stdscr, TRUE);
  } else if (!metaOff_.empty()) {
    sys::Write(STDOUT_FILENO, metaOff_.data(), metaOff_.size());
  }
}

// The crash handlers leave the full-screen mode with these bytes.
void TerminalHost::ArmCrash() {
  std::string bytes = paste_.off + metaOff_;
  for (const char* cap : {"sgr0", "cnorm", "rmkx", "rmcup"}) bytes += Capability(cap);
  ArmCrashRestore(STDOUT_FILENO, modes_, bytes);
}

void TerminalHost::DrawCell(int index) {
  uint8_t code = VideoMemory[index * 2];
  attr_t attrs;
  short pair;
  colours_.CellStyle(VideoMemory[index * 2 + 1], attrs, pair);
  int row = index / kColumns, col = index % kColumns;
  if (utf8_) {
    wchar_t text[2] = {wide_[code], 0};
    cchar_t cell;
    setcchar(&cell, text, attrs, pair, nullptr);
    mvwadd_wch(stdscr, row, col, &cell);
  } else {
    mvwaddch(stdscr, row, col, NarrowGlyph(code) | attrs | COLOR_PAIR(pair));
  }
}

void TerminalHost::PlaceCursor() {
  int visible = Cursor.hidden() ? 0 : 1;
  if (visible != cursorVisible_) {
    curs_set(visible);
    cursorVisible_ = visible;
  }
  if (!visible) return;
  int col = std::clamp(Console.left + Console.x - 1, 1, kColumns);
  int row = std::clamp(Console.top + Console.y - 1, 1, kRows);
  wmove(stdscr, row - 1, col - 1);
}

void TerminalHost::ShowSizeNotice(int cols, int rows) {
  // Keys are thrown away meanwhile (the screens cannot be seen), but for
  // Ctrl+C, which the terminal turns into the interrupt signal.
  std::string notice = "Pelorin needs a terminal of at least 80 x 25 characters; this one is " +
                       std::to_string(cols) + " x " + std::to_string(rows) +
                       ". Make the terminal larger to go on; Ctrl+C ends without saving.";
  werase(stdscr);
  wattrset(stdscr, A_NORMAL);
  // Wrapped at spaces to the width there is.
  int row = 0;
  size_t start = 0;
  while (start < notice.size() && row < rows && cols > 0) {
    size_t length = std::min(notice.size() - start, static_cast<size_t>(cols));
    if (start + length < notice.size()) {
      size_t space = notice.rfind(' ', start + length);
      if (space != std::string::npos && space > start) length = space - start;
    }
    mvwaddnstr(stdscr, row++, 0, notice.c_str() + start, static_cast<int>(length));
    start += length;
    while (start < notice.size() && notice[start] == ' ') ++start;
  }
  curs_set(0);
  cursorVisible_ = 0;
  wrefresh(stdscr);
  noticeShown_ = true;
}

void TerminalHost::Flush() {
  if (restored_ || inChild_) return;
  lastFlushNs_ = dos::MonotonicNs();
  dirty_ = false;
  int rows, cols;
  getmaxyx(stdscr, rows, cols);
  if (rows < kRows || cols < kColumns) {
    ShowSizeNotice(cols, rows);
    return;
  }
  if (noticeShown_ || !shadowValid_) {
    werase(stdscr);
    clearok(curscr, TRUE);
    noticeShown_ = false;
    shadowValid_ = false;
  }
  for (int i = 0; i < kColumns * kRows; ++i) {
    bool same = shadowValid_ && shadow_[i * 2] == VideoMemory[i * 2] &&
                shadow_[i * 2 + 1] == VideoMemory[i * 2 + 1];
    if (!same) DrawCell(i);
  }
  std::memcpy(shadow_, VideoMemory, kPageBytes);
  shadowValid_ = true;
  PlaceCursor();
  wrefresh(stdscr);
}

void TerminalHost::Repaint() {
  shadowValid_ = false;
  Flush();
}

void TerminalHost::ScreenChanged(bool urgent) {
  dirty_ = true;
  if (urgent || dos::MonotonicNs() - lastFlushNs_ >= kFlushIntervalNs) Flush();
}

uint16_t TerminalHost::WaitKey() {
  if (restored_) return 0;
  Flush();
  for (;;) {
    CheckSignals();
    if (!keys_.empty()) {
      uint16_t key = keys_.front();
      keys_.pop_front();
      return key;
    }
    ReadKey(kKeyPollMs);
  }
}

bool TerminalHost::KeyWaiting() {
  if (!keys_.empty()) return true;
  if (restored_) return false;
  if (dirty_ && dos::MonotonicNs() - lastFlushNs_ >= kFlushIntervalNs) Flush();
  ReadKey(0);
  return !keys_.empty();
}

// Reads what one key sends and queues its key words (none for a key the PC
// lacks). The library knows the function keys of the terminal's description;
// anything else goes to the key decoder, and for an Esc so does the rest of a
// sequence: what has already come (the library has waited its escape delay),
// then each further character within the same delay. What the decoder
// read but did not take is decoded first the next time.
void TerminalHost::ReadKey(int timeoutMs) {
  if (pending_.empty()) {
    wint_t ch;
    wtimeout(stdscr, timeoutMs);
    int got = wget_wch(stdscr, &ch);
    if (got == ERR) return NoCharacter(timeoutMs > 0);
    if (got == KEY_CODE_YES) return FunctionKeyRead(ch);
    pending_ += static_cast<char32_t>(ch);
  }
  auto decode = [&](bool complete) {
    return pasting_ ? DecodePasted(pending_, complete) : DecodeKey(pending_, complete);
  };
  DecodedKey key = decode(false);
  while (key.needMore) {
    int next = NextCharacter(pending_.size() == 1 ? 0 : escDelay_);
    if (next >= 0) pending_ += static_cast<char32_t>(next);
    key = decode(next < 0);
  }
  pending_.erase(0, std::max<size_t>(key.used, 1));
  TakeKey(key);
}

// A read that gave nothing. A terminal that has gone ends the run as a
// hang-up does. A paste whose end mark never came ends when its text stops.
void TerminalHost::NoCharacter(bool timedOut) {
  if (InputGone()) {
    if (PendingSignal == 0) PendingSignal = SIGHUP;
    CheckSignals();
  }
  if (timedOut) pasting_ = false;
}

// Pasted text goes only into an open field (the cursor shows only there), a
// paste anywhere else is dropped whole; Ctrl+Z suspends; under the size
// notice every key is thrown away.
void TerminalHost::TakeKey(const DecodedKey& key) {
  if (key.paste == PasteMark::kStart) {
    pasting_ = true;
    pasteKept_ = !Cursor.hidden();
  } else if (key.paste == PasteMark::kEnd) {
    pasting_ = false;
  }
  if (pasting_ && !pasteKept_) return;
  if (!pasting_ && (key.words.size() == 1 && key.words[0] == SuspendWord())) return Suspend();
  if (noticeShown_) return;
  keys_.insert(keys_.end(), key.words.begin(), key.words.end());
}

void TerminalHost::FunctionKeyRead(wint_t ch) {
  if (ch == static_cast<wint_t>(KEY_MOUSE)) return DropMouseReport();
  if (ch == static_cast<wint_t>(KEY_SUSPEND) && !pasting_) return Suspend();
  if (ch == static_cast<wint_t>(KEY_RESIZE)) return Repaint();
  std::optional<uint16_t> key = CursesKeyWord(static_cast<int>(ch));
  if (key && !noticeShown_ && !pasting_) keys_.push_back(*key);
}

// The library took a mouse report's introducer for the mouse key of the
// description; the rest of the report, never asked for, is dropped: three
// characters of an X10 report, up to the final letter of another form.
void TerminalHost::DropMouseReport() {
  bool x10 = Capability("kmous") == "\x1B[M";
  for (int n = 0; n < 16; ++n) {
    int next = NextCharacter(escDelay_);
    if (next < 0 || (x10 && n == 2) || (!x10 && (next == 'M' || next == 'm'))) return;
  }
}

// The next character of a key sequence that is on its way, or -1.
int TerminalHost::NextCharacter(int timeoutMs) {
  wint_t ch;
  wtimeout(stdscr, timeoutMs);
  int got = wget_wch(stdscr, &ch);
  if (got != OK) return -1;
  return static_cast<int>(ch);
}

// The screen stays while a child program runs (it has no terminal input, its
// output is discarded and its standard error kept for the end:
// platform/sys/childerrors.h); keys typed meanwhile are thrown away, and the
// screen is painted anew in case the child wrote on it all the same.
void TerminalHost::BeforeChild() {
  if (restored_ || inChild_) return;
  Flush();
  inChild_ = true;
}

void TerminalHost::AfterChild() {
  if (restored_ || !inChild_) return;
  inChild_ = false;
  flushinp();
  keys_.clear();
  Repaint();
}

// Ctrl+Z: the terminal given back as at the end of a run, then the process
// group stopped as the terminal's own suspend key stops it (a shell with job
// control takes the terminal back; where the stop signal is ignored, nothing
// stops). Once continued, the screen is taken again and shown as it was.
void TerminalHost::Suspend() {
  if (restored_ || inChild_) return;
  Flush();
  SetOwnModes(false);
  def_prog_mode();
  endwin();
  tcsetattr(STDOUT_FILENO, TCSADRAIN, &modes_);
  sys::Kill(0, SIGTSTP);
  reset_prog_mode();
  SetOwnModes(true);
  cursorVisible_ = -1;
  Repaint();
}

void TerminalHost::TellUser(const std::string& line) {
  if (!restored_) {
    told_.push_back(line);
    return;
  }
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

void TerminalHost::Restore() {
  if (restored_) return;
  restored_ = true;
  SetOwnModes(false);
  if (!inChild_) {
    Flush();  // the last screen (the shut-down clears it) is shown before the end
    endwin();
  }
  tcsetattr(STDOUT_FILENO, TCSADRAIN, &modes_);
  DisarmCrashRestore();
  for (const std::string& line : told_) std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  told_.clear();
}

}  // namespace

std::unique_ptr<Host> MakeTerminalHost() {
  termios modes;
  if (tcgetattr(STDOUT_FILENO, &modes) != 0) return nullptr;
  std::setlocale(LC_CTYPE, "");
  bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  std::string type = Cp437ForMessage(dos::GetEnv("TERM"));
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (!screen) {
    std::fprintf(stderr, "pelorin: the terminal type '%s' is not known here; no screen\n",
                 type.c_str());
    return nullptr;
  }
  // A terminal that cannot place the cursor (TERM=dumb) cannot show the
  // screens: the same as no terminal.
  char* cup = tigetstr("cup");
  if (!cup || cup == reinterpret_cast<char*>(-1)) {
    endwin();
    delscreen(screen);
    std::fprintf(stderr, "pelorin: the terminal type '%s' cannot place the cursor; no screen\n",
                 type.c_str());
    return nullptr;
  }
  return std::make_unique<TerminalHost>(screen, modes, utf8);
}

}  // namespace platform
