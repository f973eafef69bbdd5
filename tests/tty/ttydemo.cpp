// Shows a fixed page on the real terminal and logs every key word it reads,
// for the terminal tests that drive it inside tmux.
//
//   ttydemo KEYFILE [COUNT]
//
// Writes its process id to KEYFILE.pid, then appends "%04X\n" to KEYFILE for
// each key. Ends on F10 or after COUNT keys; F2 shows the cursor at column 10,
// row 20 (F2 again hides it); F3 runs a child program that writes whether its
// standard input is a terminal (test -t 0: "0", or "1" when it is not) into
// child-stdin in the current directory; F4 is busy for 20
// seconds without reading keys, as a list run is (it looks at the signals and
// updates the page), and writes the file busy in the current directory when it
// starts. Returns 128 + signal when a signal ended it.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/dos/errors.h"
#include "platform/pc/console.h"
#include "platform/pc/terminal.h"
#include "platform/pc/video.h"
#include "platform/pc/videobios.h"
#include "platform/sys/host.h"
#include "platform/sys/interpreter.h"

namespace {

void Put(int col, int row, uint8_t attr, const std::string& text) {
  for (unsigned char c : text) {
    if (col > platform::kColumns) break;
    int at = ((row - 1) * platform::kColumns + (col - 1)) * 2;
    platform::VideoMemory[at] = c;
    platform::VideoMemory[at + 1] = attr;
    ++col;
  }
}

// Corners (top-left, top-right, bottom-left, bottom-right), horizontal, vertical.
constexpr const char* kStyles[5] = {"      ", "\xDA\xBF\xC0\xD9\xC4\xB3",
                                    "\xC9\xBB\xC8\xBC\xCD\xBA", "\xD6\xB7\xD3\xBD\xC4\xBA",
                                    "\xD5\xB8\xD4\xBE\xCD\xB3"};

void Box(int left, int top, int right, int bottom, uint8_t attr, int style) {
  const char* s = kStyles[style];
  std::string inner(right - left - 1, s[4]);
  Put(left, top, attr, s[0] + inner + s[1]);
  for (int row = top + 1; row < bottom; ++row) {
    Put(left, row, attr, s[5] + std::string(right - left - 1, ' ') + s[5]);
  }
  Put(left, bottom, attr, s[2] + inner + s[3]);
}

void DrawPage() {
  std::string title = " Pelorin v1.00b \xE1 (beta)";
  Put(1, 1, 0x3F, title + std::string(80 - title.size(), ' '));
  for (int row = 2; row <= 25; ++row) Put(1, row, 0x03, std::string(80, '\xB0'));
  for (int style = 0; style < 5; ++style) {
    Box(3 + style * 15, 3, 14 + style * 15, 7, 0x1E, style);
    Put(5 + style * 15, 5, 0x1F, "style " + std::to_string(style));
  }
  // Every colour pair: a row per background, a column per foreground.
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < 16; ++fg)
      Put(3 + fg * 2, 8 + bg, static_cast<uint8_t>(bg << 4 | fg), "X");
  }
  Put(40, 10, 0x8E, "blinking");
  // All 256 codes, 32 per row.
  for (int code = 0; code < 256; ++code) {
    Put(3 + code % 32, 17 + code / 32, 0x07, std::string(1, static_cast<char>(code)));
  }
}

void LogKey(const char* path, uint16_t key) {
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%04X\n", key);
    std::fclose(f);
  }
}

void WritePid(const std::string& path) {
  if (FILE* f = std::fopen(path.c_str(), "w")) {
    std::fprintf(f, "%d\n", static_cast<int>(getpid()));
    std::fclose(f);
  }
}

void BeBusy(platform::Host& host) {
  if (FILE* f = std::fopen("busy", "w")) std::fclose(f);
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (long n = 0; std::chrono::steady_clock::now() < end; ++n) {
    platform::CheckSignals();
    Put(60, 24, 0x70, " busy " + std::to_string(n) + " ");
    host.ScreenChanged(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

int Run(platform::Host& host, const char* keyFile, long count) {
  DrawPage();
  platform::Cursor.start = 0x20;
  platform::Console = platform::ConsoleState{};
  host.TellUser("ttydemo: the terminal is given back");
  host.ScreenChanged(true);
  for (long n = 1;; ++n) {
    uint16_t key = host.WaitKey();
    LogKey(keyFile, key);
    char shown[16];
    std::snprintf(shown, sizeof shown, " key %04X ", key);
    Put(60, 25, 0x70, shown);
    if (key == 0x3C00) {
      platform::Cursor.start = platform::Cursor.hidden() ? 6 : 0x20;
      platform::Console.x = 10;
      platform::Console.y = 20;
    }
    if (key == 0x3D00) dos::RunCommandInterpreter("test -t 0; echo $? >child-stdin; true");
    if (key == 0x3E00) BeBusy(host);
    if (key == 0x4400 || n == count) return 0;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: ttydemo KEYFILE [COUNT]\n");
    return 2;
  }
  WritePid(std::string(argv[1]) + ".pid");
  long count = argc > 2 ? std::atol(argv[2]) : 0;
  auto host = platform::MakeTerminalHost();
  if (!host) {
    std::fprintf(stderr, "ttydemo: no terminal\n");
    return 2;
  }
  platform::SetHost(host.get());
  platform::InstallSignalHandlers();
  int status;
  try {
    status = Run(*host, argv[1], count);
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  host->Restore();
  platform::SetHost(nullptr);
  return status;
}
