#include "platform/dos/dircache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bbsfixture.h"
#include "platform/dos/mappedwords.h"
#include "syscall_faults.h"

namespace {

using fixture::ChangeDir;
using fixture::TempDir;
using fixture::WriteFile;

// A directory of its own, current and mapped as drive Q:.
struct DriveQ {
  TempDir root;
  ChangeDir here{root.path()};
  DriveQ() { ::setenv("PELORIN_DRIVE_Q", root.path().c_str(), 1); }
};

TEST(DosFindFile, MatchesOneRegularFile) {
  DriveQ q;
  WriteFile("Dl/Notes.TXT", "x");
  WriteFile("Dl/.hidden", "x");
  WriteFile("Dl/a*b.zip", "x");
  WriteFile("Dl/x?.txt", "x");
  WriteFile("Dl/at@[1].txt", "x");
  WriteFile("Dl/ak:b", "x");
  WriteFile("Dl/Sub/inner.zip", "x");
  WriteFile("outside.zip", "x");
  ASSERT_EQ(::symlink("Notes.TXT", "Dl/link.zip"), 0);
  ASSERT_EQ(::symlink("Sub", "Dl/dirlink"), 0);
  ASSERT_EQ(::symlink("nowhere", "Dl/dangling.zip"), 0);
  dos::ForgetDirectories();
  struct Case {
    const char* dir;
    const char* name;
    bool found;
  } cases[] = {
      {"dl\\", "notes.txt", true},
      {"DL", "NOTES.TXT", true},
      {"Dl/", "Notes.TXT", true},
      {"q:\\DL\\", "Notes.txt", true},
      {"", "outside.zip", true},
      {"", "OUTSIDE.ZIP", true},
      {"dl\\", "link.zip", true},
      {"dl\\", "dangling.zip", false},
      {"dl\\", "dirlink", false},
      {"dl\\", "sub", false},
      {"dl\\", ".hidden", false},
      {"dl\\", "a*b.zip", true},
      {"dl\\", "a?b.zip", false},
      {"dl\\", "*", false},
      {"dl\\", "*.*", false},
      {"dl\\", "x?.txt", true},
      {"dl\\", "xy.txt", false},
      // Only letters are matched either case; these bytes differ as '@' and '`' do.
      {"dl\\", "AT@[1].TXT", true},
      {"dl\\", "at`{1}.txt", false},
      // A ':' past a drive letter is a character like any.
      {"dl\\", "AK:B", true},
      {"q:dl", "ak:b", true},
      {"dl\\", "sub\\inner.zip", false},
      {"dl\\", "sub/inner.zip", false},
      {"dl\\", "..\\outside.zip", false},
      {"dl\\", "", false},
      {"dl\\", ".", false},
      {"dl\\", "..", false},
      {"dl\\", "notes.txt ", false},
      {"dl\\sub\\", "inner.zip", true},
      {"missing\\", "notes.txt", false},
      {"r:\\dl\\", "notes.txt", false},
      {"outside.zip\\", "notes.txt", false},
  };
  ::unsetenv("PELORIN_DRIVE_R");
  for (const Case& c : cases)
    EXPECT_EQ(dos::FindFile(c.dir, c.name), c.found) << c.dir << " | " << c.name;
}

// Names of every length around the eight-byte words they are kept in: each
// is found in any case, and a name a byte shorter or longer, or with its last
// byte changed, is not.
TEST(DosFindFile, NamesAtWordBoundaries) {
  TempDir root;
  ChangeDir here(root.path());
  const std::size_t lengths[] = {1, 7, 8, 9, 15, 16, 17, 23, 24, 25, 31, 32, 33, 254, 255};
  auto nameOf = [](std::size_t n) {
    std::string name;
    for (std::size_t i = 0; i < n; ++i) name += static_cast<char>('a' + (i * 7 + n) % 26);
    return name;
  };
  for (std::size_t n : lengths) WriteFile("D/" + nameOf(n), "");
  dos::ForgetDirectories();
  for (std::size_t n : lengths) {
    std::string name = nameOf(n), upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string changed = name;
    changed.back() = changed.back() == 'z' ? 'y' : 'z';
    EXPECT_TRUE(dos::FindFile("d", upper)) << n;
    EXPECT_FALSE(dos::FindFile("d", changed)) << n;
    EXPECT_FALSE(dos::FindFile("d", name.substr(0, n - 1))) << n;
    if (n < 255) {
      EXPECT_FALSE(dos::FindFile("d", name + name.back())) << n;
    }
  }
}

TEST(DosFindFile, ReadsEachDirectoryOncePerRun) {
  DriveQ q;
  WriteFile("Files/first.zip", "x");
  WriteFile("Other/first.zip", "x");
  dos::ForgetDirectories();
  EXPECT_TRUE(dos::FindFile("files\\", "first.zip"));
  EXPECT_TRUE(dos::FindFile("other\\", "first.zip"));
  EXPECT_FALSE(dos::FindFile("gone\\", "x.zip"));
  WriteFile("Files/later.zip", "x");
  WriteFile("Gone/x.zip", "x");
  std::filesystem::remove("Files/first.zip");
  // Other spellings of the same directory share the first read.
  for (const char* dir :
       {"files\\", "FILES", "Files/", "q:\\files", "./files/", "Other\\..\\Files"}) {
    EXPECT_TRUE(dos::FindFile(dir, "first.zip")) << dir;
    EXPECT_FALSE(dos::FindFile(dir, "later.zip")) << dir;
  }
  EXPECT_FALSE(dos::FindFile("gone\\", "x.zip"));
  dos::ForgetDirectories();
  EXPECT_FALSE(dos::FindFile("files\\", "first.zip"));
  EXPECT_TRUE(dos::FindFile("FILES", "later.zip"));
  EXPECT_TRUE(dos::FindFile("gone\\", "x.zip"));
}

// A directory searched is opened from the descriptor of the directory its
// walk ended in, not again by its whole name; each spelling is opened and
// looked at once, and the directory read once.
TEST(DosFindFile, OpensTheDirectoryItsWalkFound) {
  TempDir root;
  ChangeDir here(root.path());
  WriteFile("Area/Files/first.zip", "x");
  dos::ForgetDirectories();
  std::vector<std::string> calls;
  {
    faults::Injector counting;
    faults::Now().names = &calls;
    EXPECT_TRUE(dos::FindFile("area\\files\\", "FIRST.ZIP"));
    EXPECT_TRUE(dos::FindFile("AREA\\FILES", "first.zip"));
    faults::Now().names = nullptr;
  }
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "open"), 0);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "getdents64"), 2);  // the entries, the end
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "fstat"), 2);
}

// The entries' words live on the heap while they are few and move to a
// mapping of their own as they grow (or are mapped from the first, for a
// reader thread): none is lost on the way, nor where their room is cut to
// what they hold, and a table asked for as zeros
// is zeros wherever its memory came from.
TEST(DosMappedWords, KeepTheirWordsFromTheHeapToAMapping) {
  for (bool mapOnly : {false, true}) {
    {
      dos::MappedWords dirty;  // leaves written heap memory behind
      dirty.Zeros(1000);
      for (std::size_t i = 0; i < dirty.size(); ++i) dirty[i] = ~uint64_t{0};
    }
    dos::MappedWords table;
    if (mapOnly) table.MapOnly();
    table.Zeros(1000);
    for (std::size_t i = 0; i < table.size(); ++i) ASSERT_EQ(table[i], 0u) << i;
    dos::MappedWords words;
    if (mapOnly) words.MapOnly();
    for (uint64_t i = 0; i < 40000; ++i) {
      words.Append(&i, 1);
      if (i == 100) words.Fit();  // the heap's room cut to the words held
    }
    ASSERT_EQ(words.size(), 40000u);
    for (uint64_t i = 0; i < words.size(); ++i) ASSERT_EQ(words[i], i) << mapOnly;
    dos::MappedWords moved(std::move(words));
    EXPECT_EQ(moved[39999], 39999u);
  }
}

// More directories than the cache keeps: each is still searched right, and a
// dropped directory is read anew.
// Small directories live on the heap; large ones in mappings, whose memory
// is taken over by the next directory read once one is dropped.
TEST(DosFindFile, DirectoriesBeyondTheCacheBudget) {
  struct Case {
    int dirs, files;
    std::size_t budget;
    std::vector<int> order;
  };
  const Case cases[] = {
      {6, 400, 8000, {0, 1, 2, 0, 3, 4, 5, 1}},   // about two of them
      {3, 10000, 200 << 10, {0, 1, 2, 0, 2, 1}},  // one of them
  };
  for (const Case& c : cases) {
    TempDir root;
    ChangeDir here(root.path());
    for (int d = 0; d < c.dirs; ++d) {
      std::string dir = "D" + std::to_string(d);
      std::filesystem::create_directory(dir);
      for (int f = d % 2; f < c.files; f += 2)
        WriteFile(dir + "/F" + std::to_string(f) + ".ZIP", "");
    }
    dos::SetDirectoryCacheBudget(c.budget);
    for (int pass = 0; pass < 2; ++pass)
      for (int d : c.order)
        for (int f = 0; f < c.files; f += 7)
          ASSERT_EQ(dos::FindFile("d" + std::to_string(d), "f" + std::to_string(f) + ".zip"),
                    f % 2 == d % 2)
              << c.files << ": " << d << " " << f;
    EXPECT_TRUE(dos::FindFile("d0", "f0.zip"));
    WriteFile("D0/new.zip", "");
    for (int d = 1; d < c.dirs; ++d) dos::FindFile("d" + std::to_string(d), "f0.zip");
    EXPECT_TRUE(dos::FindFile("d0", "new.zip"));
  }
  dos::SetDirectoryCacheBudget(1 << 20);
}

}  // namespace
