// The headless host: the video page in memory, scripted keys and a fixed
// date. Batch runs without a terminal and every in-process test use it.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/sys/host.h"

namespace platform {

class HeadlessHost : public Host {
 public:
  static constexpr int kScriptRanOut = 99;  // exit status of a run whose keys ran out
  // A test's host is interactive; the host of a run without a terminal is not,
  // and writes what it tells the user to stderr.
  explicit HeadlessHost(bool interactive = true, bool echoToStderr = false)
      : interactive_(interactive), echo_(echoToStderr) {}

  bool Interactive() const override { return interactive_; }
  // The next scripted key; when none is left, the zero word of Ctrl+Break
  // (a thousand times at most; then the run ends with kScriptRanOut).
  uint16_t WaitKey() override;
  bool KeyWaiting() override { return !keys.empty(); }
  void ScreenChanged(bool) override {}
  // The fixed date of a test, or the system clock's (fixedDate false).
  Date Today() override;
  void BeforeChild() override {}
  void AfterChild() override {}
  void TellUser(const std::string& line) override;
  void Restore() override {}

  std::deque<uint16_t> keys;  // scan code << 8 | character code
  Date today;
  bool fixedDate = true;
  std::vector<std::string> told;
  int keysRead = 0;

 private:
  static constexpr int kMaxEmptyReads = 1000;
  bool interactive_;
  bool echo_;
  int emptyReads_ = 0;
};

// Key words for scripts.
uint16_t CharKey(char c);        // a typed character with its scan code
uint16_t ScanKey(uint8_t scan);  // an extended key: character 0

// The video page as a person sees it: 25 lines of UTF-8 text, each 80 glyphs.
std::string DumpText();
// One line of the page (1..25) as UTF-8.
std::string DumpRow(int row);
// The attributes: 25 lines of 160 upper-case hex digits, two per cell.
std::string DumpAttrs();
// Character and attribute of a cell.
uint8_t CellChar(int col, int row);
uint8_t CellAttr(int col, int row);

}  // namespace platform
