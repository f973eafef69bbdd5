#include "platform/pc/headless.h"

#include <iostream>

#include "platform/dos/cp437.h"
#include "platform/dos/errors.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/video.h"
#include "platform/sys/clock.h"

namespace platform {

uint16_t HeadlessHost::WaitKey() {
  if (keys.empty()) {
    // A screen that ignores the zero word would wait for ever on a script
    // that has run out: end the run instead.
    if (++emptyReads_ > kMaxEmptyReads)
      throw ProgramEnd{kScriptRanOut, "headless: the key script ran out"};
    return 0;
  }
  uint16_t word = keys.front();
  keys.pop_front();
  ++keysRead;
  return word;
}

Date HeadlessHost::Today() { return fixedDate ? today : dos::SystemDate(); }

void HeadlessHost::TellUser(const std::string& line) {
  told.push_back(line);
  if (echo_) std::cerr << line << '\n';
}

namespace {

bool OnPage(int col, int row) { return col >= 1 && col <= kColumns && row >= 1 && row <= kRows; }

int Offset(int col, int row) { return ((row - 1) * kColumns + (col - 1)) * 2; }

}  // namespace

uint16_t CharKey(char c) {
  auto code = static_cast<unsigned char>(c == '\n' ? '\r' : c);
  return static_cast<uint16_t>(AsciiScan(code) << 8 | code);
}

uint16_t ScanKey(uint8_t scan) { return static_cast<uint16_t>(scan << 8); }

std::string DumpRow(int row) {
  std::string line;
  if (row < 1 || row > kRows) return line;
  for (int col = 1; col <= kColumns; ++col) line += Cp437ToUtf8(CellChar(col, row));
  return line;
}

std::string DumpText() {
  std::string text;
  for (int row = 1; row <= kRows; ++row) {
    if (row > 1) text += '\n';
    text += DumpRow(row);
  }
  return text;
}

std::string DumpAttrs() {
  static const char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (int row = 1; row <= kRows; ++row) {
    if (row > 1) text += '\n';
    for (int col = 1; col <= kColumns; ++col) {
      uint8_t a = CellAttr(col, row);
      text += kHex[a >> 4];
      text += kHex[a & 0x0F];
    }
  }
  return text;
}

uint8_t CellChar(int col, int row) { return OnPage(col, row) ? VideoMemory[Offset(col, row)] : 0; }

uint8_t CellAttr(int col, int row) {
  return OnPage(col, row) ? VideoMemory[Offset(col, row) + 1] : 0;
}

}  // namespace platform
