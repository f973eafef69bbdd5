// A clean video page, console and keyboard on a headless host with scripted
// keys, for the tests of the screen pieces.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "platform/dos/cp437.h"
#include "platform/pc/console.h"
#include "platform/pc/headless.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/video.h"
#include "platform/pc/videobios.h"
#include "program.h"
#include "screen/writer.h"

using fixture::ResetPage;

class PageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetHost(&host);
    ResetPage();
  }
  void TearDown() override {
    platform::SetBios(nullptr);
    DetectAdapter();
    platform::SetHost(nullptr);
  }

  void Keys(std::initializer_list<uint16_t> words) { host.keys.assign(words); }

  // Fills the page with one character in one attribute.
  static void Fill(char c, uint8_t attr) {
    for (int i = 0; i < platform::kPageBytes; i += 2) {
      platform::VideoMemory[i] = static_cast<uint8_t>(c);
      platform::VideoMemory[i + 1] = attr;
    }
  }

  // n cells from (col, row) as UTF-8 text, and their attributes in hex.
  static std::string Text(int col, int row, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += platform::Cp437ToUtf8(platform::CellChar(col + i, row));
    return s;
  }
  static std::string Attrs(int col, int row, int n) {
    return platform::DumpAttrs().substr((row - 1) * 161 + (col - 1) * 2, n * 2);
  }

  platform::HeadlessHost host;
};
