// Random keys through the whole interactive program: no key sequence crashes
// a screen, every end is an orderly one, and whatever gets saved is a whole
// configuration record whose texts fit their fields.
#include <gtest/gtest.h>

#include <random>

#include "setup_fixture.h"

namespace {

using namespace setuptest;
using Site = setuptest::Setup;

// A key word: mostly the keys the screens know, some typed characters and
// digits, now and then any word at all (the zero word left out: it ends the
// menu, and the run with it).
uint16_t RandomKey(std::mt19937& rng) {
  static const uint16_t known[] = {kEnter,   kEsc,     kSpace,   kTab,    kBackspace, kUp,
                                   kDown,    kLeft,    kRight,   kHome,   kEnd,       kPgUp,
                                   kPgDn,    kIns,     kDel,     kF1,     Key('a'),   Key('c'),
                                   Key('l'), Key('i'), Key('m'), Key('r')};
  switch (rng() % 4) {
    case 0:
      return known[rng() % std::size(known)];
    case 1:
      return Key(static_cast<char>('0' + rng() % 10));
    case 2:
      return static_cast<uint16_t>(rng() % 256);  // any character, with no scan code
    default: {
      auto word = static_cast<uint16_t>(rng());
      return word == 0 ? kEnter : word;
    }
  }
}

TEST(SetupFuzz, RandomKeysEndInOrder) {
  std::mt19937 rng(20261222);
  int saved = 0;
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE(round);
    Site site(round % 30);  // from no area at all to a page and a half
    site.config.ArchiveCmd.assign("");
    site.Build();
    Script keys;
    for (int i = 0; i < 400; ++i) keys += RandomKey(rng);
    // A way out for the run that is still on a screen: leave any field, the
    // screen and the menu, and answer the prompt.
    for (int i = 0; i < 6; ++i) keys += {kEsc, kEsc, kEnter};
    keys += Key('n');
    Site::Ended ended = site.Run(keys);
    EXPECT_TRUE(ended.status == 0 || ended.status == platform::HeadlessHost::kScriptRanOut)
        << ended.status;
    std::string config = site.Read("PELORIN.CFG");
    ASSERT_EQ(config.size(), kConfigRecordSize);
    ConfigRecord record;
    std::memcpy(&record, config.data(), sizeof record);
    if (config != fixture::ConfigBytes(site.config)) ++saved;
    for (const PString<40>* field :
         {&record.MasterArc, &record.MasterFile, &record.MasterHeader, &record.RecentArc,
          &record.RecentFile, &record.RecentHeader, &record.ArchiveCmd})
      EXPECT_LE(field->len, 40);
    EXPECT_GE(record.BoxBorder, 1);
    EXPECT_LE(record.BoxBorder, 7);
    EXPECT_LE(record.ShowOffline, 1);
    EXPECT_LE(record.ShowUnval, 1);
    for (uint8_t flag : record.AreaFlags) EXPECT_LE(flag, 1);
  }
  EXPECT_GT(saved, 0);  // some rounds did reach a save
}

}  // namespace
