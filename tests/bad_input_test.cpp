// Damaged BBS and configuration files: whatever they hold, a batch run ends
// with a clear status, never crashes, and never changes a BBS file.
#include <gtest/gtest.h>

#include <random>

#include "bbsfixture.h"
#include "lists_fixture.h"

namespace {

using listtest::Site;

// Flips, cuts or extends the bytes of a file, as a damaged disk might.
std::string Damage(std::string bytes, std::mt19937& rng) {
  switch (rng() % 4) {
    case 0:  // random bytes over a random stretch
      for (std::size_t n = rng() % 64, at = bytes.empty() ? 0 : rng() % bytes.size();
           n-- && at < bytes.size(); ++at)
        bytes[at] = static_cast<char>(rng());
      break;
    case 1:  // cut short
      bytes.resize(bytes.empty() ? 0 : rng() % bytes.size());
      break;
    case 2:  // garbage appended
      for (std::size_t n = rng() % 300; n--;) bytes += static_cast<char>(rng());
      break;
    default:  // every length byte of the first record at its largest
      for (std::size_t at : {0u, 13u, 41u, 54u, 120u})
        if (at < bytes.size()) bytes[at] = '\xFF';
      break;
  }
  return bytes;
}

TEST(BadInput, DamagedFilesEndClearly) {
  std::mt19937 rng(20261222);
  const char* files[] = {"status.dat", "uploads.dat", "ONE.dir", "TWO.dir", "PELORIN.CFG"};
  for (int round = 0; round < 60; ++round) {
    Site site;
    site.config.ShowOffline = static_cast<uint8_t>(round % 2);
    site.config.ShowUnval = static_cast<uint8_t>(round / 2 % 2);
    site.config.BoxBorder = static_cast<uint8_t>(round % 9);  // 0 and 8 are out of range
    auto& one = site.AddArea("One", "ONE");
    one.files.resize(5);
    auto& two = site.AddArea("Two", "TWO");
    two.files.resize(3);
    site.Build();
    const char* victim = files[round % 5];
    fixture::WriteFile(site.root / victim, Damage(site.Read(victim), rng));
    std::vector<std::string> before;
    for (const char* f : files) before.push_back(site.Read(f));

    listtest::Ended ended = site.Run({"-M", "-N"});
    SCOPED_TRACE(testing::Message() << "round " << round << ", " << victim);
    const int allowed[] = {0, 1, 2, 3, 5, 100};
    EXPECT_NE(std::find(std::begin(allowed), std::end(allowed), ended.status), std::end(allowed))
        << ended.status;
    for (std::size_t i = 0; i < std::size(files); ++i)
      EXPECT_EQ(site.Read(files[i]), before[i]) << files[i] << " changed";
    // A damaged configuration may name other lists, or none (a short one
    // counts as missing and leads to the setup screens).
    if (ended.status == 0 && std::string(victim) != "PELORIN.CFG") {
      EXPECT_TRUE(fixture::Exists(site.root / "Pelorin.Lst"));
      EXPECT_TRUE(fixture::Exists(site.root / "Pelorin.New"));
    }
  }
}

}  // namespace
