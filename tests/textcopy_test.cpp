// --text and --recent-text: the list's own bytes in UTF-8, each code as the
// glyph the screen shows for it but CR and LF, compared with the list of the
// same run converted byte by byte.
#include <gtest/gtest.h>

#include <string>

#include "lists_fixture.h"
#include "platform/dos/cp437.h"

namespace {

using listtest::Site;

// The list converted as the copy should be.
std::string Utf8Of(const std::string& list) {
  std::string text;
  for (char c : list)
    text +=
        c == '\r' || c == '\n' ? std::string(1, c) : platform::Cp437ToUtf8(static_cast<uint8_t>(c));
  return text;
}

// A BBS whose lists hold every byte: control codes, 7Fh, CR and LF alone in
// descriptions, the upper half, in area names too, a code page 437 header
// on the Master list and a UTF-8 one on the Recent list; enough files that
// the list is written in many blocks.
struct EveryByteSite : Site {
  EveryByteSite();
};

EveryByteSite::EveryByteSite() {
  Site& site = *this;
  site.config.ShowOffline = 1;
  site.config.MasterHeader.assign("Master.Hdr");
  site.config.RecentHeader.assign("New.Hdr");
  for (int a = 0; a < 3; ++a) {
    auto& area =
        site.AddArea("Area \x01\x7F\xCD\xFE " + std::to_string(a), "AREA" + std::to_string(a));
    for (int i = 0; i < 1500; ++i) {
      std::string description;
      for (int k = 0; k < 60; ++k) description += static_cast<char>((i * 61 + k) % 256);
      area.files.push_back(fixture::ListedFile(
          "F" + std::to_string(i) + ".ZIP", description, static_cast<uint16_t>(i + 1),
          listtest::DateBefore(listtest::kMonday4March1991, i % 40), 0, i % 3 != 0));
    }
  }
  site.Build();
  fixture::WriteFile(site.root / "Master.Hdr", "\xC9\xCD\xBB\r\n\xBA \x01 BBS \x7F\xBA\r\n");
  fixture::WriteFile(site.root / "New.Hdr", "\xEF\xBB\xBF\xE2\x95\x94 Caf\xC3\xA9 \xE2\x80\x94\n");
}

TEST(TextCopy, IsTheListInUtf8) {
  const struct {
    std::vector<std::string> params;
    bool master, recent;  // whose copy is asked for
  } cases[] = {
      {{"-M", "-N", "--text=list.txt", "--recent-text=new.txt"}, true, true},  // Recent prepared
      {{"-N", "--recent-text=new.txt"}, false, true},
      {{"-M", "--text=list.txt", "--html=list.html"}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params.back());
    EveryByteSite site;
    listtest::Ended ended = site.Batch(c.params);
    ASSERT_EQ(ended.status, 0);
    if (c.master) {  // more than a block of the web outputs
      const std::string list = site.Read("Pelorin.Lst");
      ASSERT_GT(list.size(), std::size_t{1} << 18);
      EXPECT_TRUE(site.Read("list.txt") == Utf8Of(list));
    }
    if (c.recent) {
      EXPECT_TRUE(site.Read("new.txt") == Utf8Of(site.Read("Pelorin.New")));
    }
  }
}

}  // namespace
