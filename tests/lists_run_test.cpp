/*
 * Makes whole list runs over small BBS sites and compares the Master and Recent lists with the
 * expected bytes. A test fills site.bbs and site.config, calls Build to put them on disk, calls
 * Run with the command line, then looks at the status, the messages told and the lists. Changes to
 * the settings come before Build; headers and previous lists are written after it. The signal, the
 * locale, the mapped drive and the read-ahead settings belong to the process, not to a Site, so a
 * test that changes one puts it back for the tests after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "lists/fileline.h"
#include "lists/layout.h"
#include "lists_fixture.h"
#include "platform/dos/dircache.h"
#include "platform/sys/background.h"
#include "platform/sys/host.h"
#include "run/run.h"

namespace {

using fixture::FileData;
using fixture::ListedFile;
using fixture::ThreadsNow;
using listtest::FileLines;
using listtest::Lines;
using listtest::Site;

// The frame is 80 columns wide, two corners and 78 line characters, the width that TotalsLine
// fills as well.
const std::string kFrameTop = "\xC9" + std::string(78, '\xCD') + "\xBB\r\n";
const std::string kFrameBottom = "\xC8" + std::string(78, '\xCD') + "\xBC\r\n";

// Pads the gap between the two texts so that the line is 80 characters. For "1" and "2048" the
// left part has 27 characters and the right 30, which leaves 23 spaces. The two parts together
// must not pass 80, as the subtraction is unsigned. The line end is left to the caller, so tests
// can also search for the line alone.
std::string TotalsLine(const std::string& files, const std::string& bytes) {
  std::string left = "\xBA Total number of files : " + files;
  std::string right = "Total number of bytes : " + bytes + " \xBA";
  return left + std::string(80 - left.size() - right.size(), ' ') + right;
}

// The block that closes a list, from the two empty lines before the frame to its last line end.
// The credit text gets no padding here, so it has to fill the space between the borders itself.
std::string GrandTotal(const std::string& files, const std::string& bytes) {
  return "\r\n\r\n" + kFrameTop + TotalsLine(files, bytes) + "\r\n\xBA" + std::string(78, ' ') +
         "\xBA\r\n\xBA" + std::string(CreditText()) + "\xBA\r\n" + kFrameBottom;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Both lists byte for byte, for one file of 16 blocks: 16 * 128 = 2048 bytes. The padded record
// name "NOTES   .TXT" is listed without its spaces.
TEST(ListsRun, WorkedExampleMasterAndRecent) {
  Site site;
  // Border 4 is the single-line box expected below; the area test further down, which leaves the
  // border alone, finds a double-line one.
  site.config.BoxBorder = 4;
  site.AddArea("Utilities", "UTIL").files.push_back(ListedFile("NOTES   .TXT", "Notes on it", 16));
  site.Build();
  listtest::Ended ended = site.Run({"-M", "-N"});
  EXPECT_EQ(ended.status, 0);

  // The box is as wide as the name with a space on either side: 9 + 2 = 11 for "Utilities". The
  // bare LF after the box belongs to the format and is not a slip for CR LF.
  const std::string heading = "\r\n \xDA" + std::string(11, '\xC4') +
                              "\xBF\r\n \xB3 Utilities \xB3\r\n \xC0" + std::string(11, '\xC4') +
                              "\xD9\n\r\n";
  const std::string total = "\r\n> Total of 1 files (2048 bytes) in this Area\r\n\r\n";
  // The rule is 6 longer than the sentence about the days without its indent: 46 + 6 = 52 here, 43
  // + 6 = 49 in the Recent list, whose sentence is shorter.
  std::string m = "  " + std::string(52, '\xFE') + "\r\n";
  EXPECT_EQ(site.Read("Pelorin.Lst"),
            m + "\n     This list created Monday 03/04/91\r\n" +
                "     Files marked with * are less than 30 days old.\r\n" + "\n" + m + heading +
                "NOTES.TXT       2048 *Notes on it\r\n" + total + GrandTotal("1", "2048"));
  // The Recent list has a space where the Master list has its star, since each file in it is
  // recent.
  std::string r = "  " + std::string(49, '\xFE') + "\r\n";
  EXPECT_EQ(site.Read("Pelorin.New"),
            r + "\n     This list created Monday 03/04/91\r\n" +
                "     All files listed are less than 30 days old.\r\n" + "\n" + r + heading +
                "NOTES.TXT       2048  Notes on it\r\n" + total + GrandTotal("1", "2048"));
}

// An area without files gets neither a heading nor a total of its own, so the grand total follows
// the header text directly, with zeros, and the run still ends with status 0.
TEST(ListsRun, NoAreaShown) {
  Site site;
  site.AddArea("Nothing here", "NONE");
  site.Build();
  EXPECT_EQ(site.Run({"-M"}).status, 0);
  std::string list = site.Read("Pelorin.Lst");
  std::string m = "  " + std::string(52, '\xFE') + "\r\n";
  EXPECT_EQ(list, m + "\n     This list created Monday 03/04/91\r\n" +
                      "     Files marked with * are less than 30 days old.\r\n\n" + m +
                      GrandTotal("0", "0"));
}

// Which files are shown for each pair of the two settings, and what the totals make of them.
TEST(ListsRun, OfflineAndValidationFilters) {
  // Only status 1 means not validated: 3 and 129 have the same lowest bit set and are listed as
  // ordinary files, so the status is compared as a whole and not bit by bit. The block counts
  // differ, so a wrong total points to the file behind it.
  const FileData files[] = {
      ListedFile("ON.ZIP", "#on", 1),
      ListedFile("OFF.ZIP", "#off", 2, "03/01/91", 0, false),
      ListedFile("UNVAL.ZIP", "#unval", 3, "03/01/91", 1),
      ListedFile("OFFUNVAL.ZIP", "#offunval", 4, "03/01/91", 1, false),
      ListedFile("STAT3.ZIP", "#stat3", 5, "03/01/91", 3),
      ListedFile("STAT129.ZIP", "#stat129", 6, "03/01/91", 129),
  };
  // A file that is both offline and not validated shows as Offline.
  const std::string on = "ON.ZIP           128 *#on", off = "OFF.ZIP      Offline *#off",
                    unval = "UNVAL.ZIP    NOT Val *#unval",
                    offUnval = "OFFUNVAL.ZIP Offline *#offunval",
                    stat3 = "STAT3.ZIP        640 *#stat3",
                    stat129 = "STAT129.ZIP      768 *#stat129";
  // An offline file adds to the number of files but not to the bytes: 128 + 640 + 768 = 1536 with
  // or without OFF.ZIP. One that is online but not validated adds both, 1536 + 384 = 1920.
  // OFFUNVAL.ZIP needs both settings to be shown.
  struct Case {
    uint8_t showOffline, showUnval;
    std::vector<std::string> lines;
    std::string files, bytes;
  } cases[] = {
      {0, 0, {on, stat3, stat129}, "3", "1536"},
      {1, 0, {on, off, stat3, stat129}, "4", "1536"},
      {0, 1, {on, unval, stat3, stat129}, "4", "1920"},
      {1, 1, {on, off, unval, offUnval, stat3, stat129}, "6", "1920"},
  };
  for (const Case& c : cases) {
    Site site;
    site.config.ShowOffline = c.showOffline;
    site.config.ShowUnval = c.showUnval;
    auto& area = site.AddArea("Mixed", "MIXED");
    area.files.assign(std::begin(files), std::end(files));
    site.Build();
    ASSERT_EQ(site.Run({"-M"}).status, 0);
    std::string list = site.Read("Pelorin.Lst");
    SCOPED_TRACE(testing::Message()
                 << "offline " << int(c.showOffline) << " unval " << int(c.showUnval));
    EXPECT_EQ(FileLines(list), c.lines);
    EXPECT_TRUE(Contains(list, "> Total of " + c.files + " files (" + c.bytes + " bytes)"));
    EXPECT_TRUE(Contains(list, TotalsLine(c.files, c.bytes)));
  }
}

TEST(ListsRun, DownloadPathIsAPlainPrefix) {
  // "FILES\\UTIL" lacks its separator: it runs into the file names.
  Site site;
  // downloadPath is what the run searches, hostDownloadDir and hostName say where the site puts
  // the file. Here they are set apart, so that only the joined name FILES\UTILONE.ZIP leads to a
  // file.
  auto& area = site.AddArea("Joined", "UTIL");
  area.downloadPath = "FILES\\UTIL";
  area.hostDownloadDir = "FILES";
  area.files = {ListedFile("ONE.ZIP", "#one", 1), ListedFile("TWO.ZIP", "#two", 1)};
  area.files[0].hostName = "UTILONE.ZIP";   // FILES/UTILONE.ZIP: found
  area.files[1].hostName = "UTIL/TWO.ZIP";  // FILES/UTIL/TWO.ZIP: not what is asked for
  site.config.ShowOffline = 1;
  site.Build();
  ASSERT_EQ(site.Run({"-M"}).status, 0);
  EXPECT_EQ(FileLines(site.Read("Pelorin.Lst")),
            (std::vector<std::string>{"ONE.ZIP          128 *#one", "TWO.ZIP      Offline *#two"}));
}

// DownloadPath and name are one DOS name, split as any: a ':' past a drive
// letter is a character of its component, whether the DownloadPath ends in
// a separator or runs into the name.
TEST(ListsRun, DownloadPathAndNameAreOneName) {
  // The names below are relative, so the test moves into the directory that drive Q: is mapped to
  // as well.
  fixture::TempDir root;
  fixture::ChangeDir here(root.path());
  ::setenv("PELORIN_DRIVE_Q", root.path().c_str(), 1);
  for (const char* file : {"files/ak:b", "files/a/k:b", "files/UTILONE.ZIP", "ck:d"})
    fixture::WriteFile(file, "x");
  dos::ForgetDirectories();
  // Path and name are put together before they are split: "files\a" and "k:b" give files\ak:b,
  // which is there, while "files\UTIL" and "\ONE.ZIP" give files\UTIL\ONE.ZIP, which is not. With
  // an empty path the name stands alone, so "k:b" begins with a drive letter, but "ck:d" does not.
  struct Case {
    const char* downloadPath;
    const char* name;
    bool found;
  } cases[] = {
      {"files\\", "ak:b", true},
      {"files\\a", "k:b", true},
      {"files\\a\\", "k:b", true},
      {"FILES/A", "K:B", true},
      {"q:files\\a", "k:b", true},
      {"files\\UTIL", "ONE.ZIP", true},
      {"files\\UTIL", "\\ONE.ZIP", false},
      {"files\\a", "k:b\\x", false},
      {"", "ck:d", true},
      {"", "k:b", false},  // drive K:, not the current directory
      {"q:", "ck:d", true},
  };
  for (const Case& c : cases) {
    ShortString path(c.downloadPath);
    dos::DirectoryFiles files = dos::FilesOf(SearchedDirectory(path));
    EXPECT_EQ(Online(files, path, c.name), c.found) << c.downloadPath << " | " << c.name;
    // Where the place is direct, looking the bare name up in the directory's files has to give the
    // same answer as Online.
    SearchPlace place(path);
    if (place.direct) {
      EXPECT_EQ(files.Has(c.name), c.found) << c.downloadPath << " | " << c.name;
    }
  }
  ::unsetenv("PELORIN_DRIVE_Q");
}

// A file is recent when its age in days is less than DaysRecent: with 30, age 29 is in and 30 is
// out. With 0 only a file dated tomorrow is left, as its age of -1 is still below 0, so the
// comparison has to be a signed one.
TEST(ListsRun, AgesAgainstDaysRecent) {
  struct Case {
    platform::Date today;
    uint16_t daysRecent;
    std::vector<std::string> recent;  // of AGE0, AGE29, AGE30, FUTURE
  } cases[] = {
      {listtest::kMonday4March1991, 30, {"AGE0.ZIP", "AGE29.ZIP", "FUTURE.ZIP"}},
      {listtest::kMonday4March1991, 0, {"FUTURE.ZIP"}},
      {{2040, 6, 15, 5}, 30, {"AGE0.ZIP", "AGE29.ZIP", "FUTURE.ZIP"}},  // past 2038
  };
  for (const Case& c : cases) {
    const platform::Date& today = c.today;
    Site site;
    site.config.DaysRecent.set(c.daysRecent);
    auto& area = site.AddArea("Ages", "AGES");
    // Minus one day before today is tomorrow. The first pair gives the list its element type; the
    // bare braces after it could not do so themselves.
    for (auto [name, days] :
         {std::pair{"AGE0.ZIP", 0}, {"AGE29.ZIP", 29}, {"AGE30.ZIP", 30}, {"FUTURE.ZIP", -1}})
      area.files.push_back(
          ListedFile(name, "#" + std::string(name), 1, listtest::DateBefore(today, days)));
    site.Build();
    ASSERT_EQ(site.Run({"-M", "-N"}, today).status, 0);
    SCOPED_TRACE(std::to_string(today.year) + " " + std::to_string(c.daysRecent));
    std::vector<std::string> starred, listed;
    // A file line has 12 characters of name, 8 of size, a space and the star or a second space, so
    // the description begins at 22. Reading from 23 skips its '#' and leaves the file name.
    for (const std::string& line : FileLines(site.Read("Pelorin.Lst")))
      if (line.substr(20, 2) == " *") starred.push_back(line.substr(23));
    for (const std::string& line : FileLines(site.Read("Pelorin.New"))) {
      EXPECT_EQ(line.substr(20, 2), "  ");
      listed.push_back(line.substr(23));
    }
    EXPECT_EQ(starred, c.recent);
    EXPECT_EQ(listed, c.recent);
    // The age decides only the star in the Master list: all four files count there, 4 * 128 = 512
    // bytes.
    EXPECT_TRUE(Contains(site.Read("Pelorin.Lst"), TotalsLine("4", "512")));
  }
}

// Four reasons for an area to have no file lines, and whether its heading appears all the same.
TEST(ListsRun, AreasWithoutLines) {
  Site site;
  auto& empty = site.AddArea("Count zero", "ZERO");
  // The count in the area's record decides, not the length of the .dir file: the three records in
  // it must not be listed.
  empty.fileCount = 0;
  empty.extraRecords = 3;
  site.AddArea("Old only", "OLD").files.push_back(ListedFile("OLD.ZIP", "#old", 1, "01/01/80"));
  site.AddArea("All offline", "GONE")
      .files.push_back(ListedFile("GONE.ZIP", "#gone", 1, "03/01/91", 0, false));
  site.AddArea("Not selected", "NOSEL").files.push_back(ListedFile("NOSEL.ZIP", "#nosel"));
  // The flag is found by the area's number, and back() is the area added last, so this has to stay
  // right after that AddArea.
  site.config.AreaFlags[site.bbs.areas.back().number] = 0;
  site.Build();
  ASSERT_EQ(site.Run({"-M", "-N"}).status, 0);
  std::string master = site.Read("Pelorin.Lst"), recent = site.Read("Pelorin.New");

  EXPECT_FALSE(Contains(master, "Count zero"));
  EXPECT_FALSE(Contains(master, "EXTRA"));
  EXPECT_FALSE(Contains(master, "Not selected"));
  EXPECT_TRUE(Contains(master, "\xBA Old only \xBA"));
  EXPECT_FALSE(Contains(recent, "Old only"));
  // The area has a heading and a total of 0 files in both lists, though its one file is offline
  // and hidden. The file is recent, which is enough for the Recent list, while "Old only", with no
  // recent file, is left out of that list altogether.
  for (const std::string* list : {&master, &recent}) {
    EXPECT_TRUE(Contains(*list, "\xBA All offline \xBA\r\n \xC8" + std::string(13, '\xCD') +
                                    "\xBC\n\r\n\r\n> Total of 0 files (0 bytes) in this Area"));
  }
  EXPECT_EQ(FileLines(master), std::vector<std::string>{"OLD.ZIP          128  #old"});
  EXPECT_TRUE(FileLines(recent).empty());
}

// The table holds 1024 areas. Of the 1030 here, numbers 0 to 1023 are listed and the last six are
// left out, without an error.
TEST(ListsRun, AreasPastTheTableAreNeverListed) {
  Site site;
  for (int i = 0; i < 1030; ++i) {
    std::string n = std::to_string(i);
    site.AddArea("Area " + n, "A" + n).files.push_back(ListedFile("F" + n + ".ZIP", "#" + n));
  }
  site.Build();
  ASSERT_EQ(site.Run({"-M"}).status, 0);
  std::vector<std::string> lines = FileLines(site.Read("Pelorin.Lst"));
  ASSERT_EQ(lines.size(), 1024u);
  EXPECT_EQ(lines.front().substr(22), "#0");
  EXPECT_EQ(lines.back().substr(22), "#1023");
}

TEST(ListsRun, TotalsPastSixteenAndThirtyTwoBits) {
  Site site;
  // Two areas read the same .dir file of 35000 large files, all online.
  std::vector<FileData> files(35000, ListedFile("BIG.ZIP", "#big", 65535, "01/01/80", 0, false));
  // All records name BIG.ZIP, so this one file on disk makes the 35000 records of both areas
  // online.
  files[0].present = true;
  site.AddArea("First", "BIG").files = files;
  site.AddArea("Second", "BIG").files = files;
  site.Build();
  ASSERT_EQ(site.Run({"-M"}).status, 0);
  std::string list = site.Read("Pelorin.Lst");
  // 65535 blocks * 128 = 8388480 bytes for a file, times 35000 = 293596800000 for an area, twice
  // that for both. The bytes pass 32 bits within the first area, and the 70000 files pass 16 bits
  // only in the grand total.
  EXPECT_TRUE(Contains(list, "BIG.ZIP      8388480  #big\r\n"));
  EXPECT_TRUE(Contains(list, "> Total of 35000 files (293596800000 bytes) in this Area"));
  EXPECT_TRUE(Contains(list, "\r\n" + TotalsLine("70000", "587193600000") + "\r\n"));
}

TEST(ListsRun, EachRunStartsAfresh) {
  Site site;
  auto& area = site.AddArea("Area", "AREA");
  area.files = {ListedFile("NEW.ZIP", "#new"), ListedFile("OLD.ZIP", "#old", 2, "01/01/90"),
                ListedFile("LATE.ZIP", "#late", 4, "03/01/91", 0, false)};
  site.Build();
  // With the Recent list named first, totals carried from one list into the other would show:
  // Master has 128 + 256 = 384 bytes in 2 files, Recent 128 in 1.
  ASSERT_EQ(site.Run({"-N", "-M"}).status, 0);
  EXPECT_TRUE(Contains(site.Read("Pelorin.Lst"), TotalsLine("2", "384")));
  EXPECT_TRUE(Contains(site.Read("Pelorin.New"), TotalsLine("1", "128")));

  // A file that arrives between two runs is found by the second.
  fixture::WriteFile(site.root / "FILES/AREA/late.zip", "x");
  ASSERT_EQ(site.Run({"-M"}).status, 0);
  EXPECT_TRUE(Contains(site.Read("Pelorin.Lst"), TotalsLine("3", "896")));
}

TEST(ListsRun, HeaderText) {
  const std::string longLine(300, 'h');
  std::string lfOnly, lfCopied;
  // 100 lines of 9 bytes with LF alone: taken for one line, they would be cut at 255 characters.
  for (int i = 0; i < 100; ++i) {
    lfOnly += "line " + std::to_string(100 + i) + "\n";
    lfCopied += "line " + std::to_string(100 + i) + "\r\n";
  }
  // 150 and 300 characters of UTF-8, 300 and 600 bytes: the cut at 255
  // characters is made after the conversion.
  std::string accents, accentsCopied, eAcutes;
  for (int i = 0; i < 75; ++i) {
    accents += "\xC3\xA9\xC3\xA8";
    accentsCopied += "\x82\x8A";
  }
  for (int i = 0; i < 300; ++i) eAcutes += "\xC3\xA9";
  // Past the 1 MiB examined first: copied as code page 437, line by line.
  std::string huge, hugeCopied;
  // Stops just past 1 MiB. The accented letter keeps its two bytes in the copy; only the line ends
  // change.
  while (huge.size() <= (1 << 20)) {
    huge += "Caf\xC3\xA9\n";
    hugeCopied += "Caf\xC3\xA9\r\n";
  }
  // What a header holds and what the list must begin with. CR LF is one line end, but LF CR is
  // two. Ctrl-Z ends the text, and bytes after it do not count when the header is checked for
  // UTF-8. One invalid byte before it leaves the whole header as it is, even its valid sequences.
  // Some literals are split because a hex escape would take in a following letter such as 'a' or
  // 'd'.
  struct Case {
    const char* name;
    std::string header, copied;
  } cases[] = {
      {"plain", "First\r\nSecond\r\n", "First\r\nSecond\r\n"},
      {"no final line end", "Only", "Only\r\n"},
      {"long line", longLine + "\r\nnext\r\n", longLine.substr(0, 255) + "\r\nnext\r\n"},
      {"LF only", lfOnly, lfCopied},
      {"CR only", "a\rb\r", "a\r\nb\r\n"},
      {"mixed line ends", "a\r\n\nb\rc\n\rd", "a\r\n\r\nb\r\nc\r\n\r\nd\r\n"},
      {"long LF line", longLine + "\nnext\n", longLine.substr(0, 255) + "\r\nnext\r\n"},
      {"Ctrl-Z",
       "top\r\n\x1A"
       "after\r\n",
       "top\r\n"},
      {"empty", "", ""},
      {"UTF-8", "Caf\xC3\xA9 \xC2\xBD\n", "Caf\x82 \xAB\r\n"},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBFna\xC3\xAFve\r\n", "na\x8Bve\r\n"},
      {"a byte-order mark alone", "\xEF\xBB\xBFplain\n", "plain\r\n"},
      {"box and shade characters", "\xE2\x95\x94\xE2\x95\x90\xE2\x96\x91\n", "\xC9\xCD\xB0\r\n"},
      {"outside code page 437", "\xE2\x82\xAC 5 \xF0\x9F\x98\x80\n", "EUR 5 ?\r\n"},
      {"transliterated", "\u2014 \u201Cx\u201D \u2026 \u0141\u00F3d\u017A \u00BD\n",
       "-- \"x\" ... L\xA2"
       "dz \xAB\r\n"},
      {"glyphs of the control codes", "\xE2\x98\xBA \xE2\x86\x92 \xE2\x8C\x82\n", ":) -> ?\r\n"},
      {"a line longer in bytes than in characters", accents + "\n", accentsCopied + "\r\n"},
      {"the cut after the conversion", eAcutes + "\n", std::string(255, '\x82') + "\r\n"},
      {"UTF-8 up to the Ctrl-Z only", "caf\xC3\xA9\r\n\x1A\xFF\xFE", "caf\x82\r\n"},
      {"too long to be examined", huge, hugeCopied},
      {"code page 437", "Caf\x82 \xC9\xCD\xBB\r\n", "Caf\x82 \xC9\xCD\xBB\r\n"},
      {"invalid UTF-8 stays as it is", "Caf\xC3\xA9 \xE9t\xE9\r\n", "Caf\xC3\xA9 \xE9t\xE9\r\n"},
      {"an overlong form is no UTF-8", "\xC0\xAF\xC3\xA9\n", "\xC0\xAF\xC3\xA9\r\n"},
  };
  for (const Case& c : cases) {
    Site site;
    site.config.MasterHeader.assign("Master.Hdr");
    site.Build();
    fixture::WriteFile(site.root / "Master.Hdr", c.header);
    listtest::Ended ended = site.Run({"-M"});
    ASSERT_EQ(ended.status, 0) << c.name;
    // A character that can only become "?" is not told to the user, nor is a cut line.
    EXPECT_TRUE(ended.told.empty()) << c.name;
    std::string list = site.Read("Pelorin.Lst");
    // The three bytes after the header are the start of the rule, so header text left over or
    // added is noticed too.
    EXPECT_EQ(list.substr(0, c.copied.size() + 3), c.copied + "  \xFE") << c.name;
  }
}

// The transliteration of a UTF-8 header is the same in cron's C locale and
// in a terminal's UTF-8 one.
TEST(ListsRun, HeaderTransliterationDoesNotDependOnTheLocale) {
  const std::string header = "\u2014 \u201Cx\u201D \u20AC \u2026 \u0141 \u263A\r\n";
  const std::string copied = "-- \"x\" EUR ... L :)\r\n";
  // Asks for the locale without changing it. It is kept as a string because a later setlocale may
  // overwrite the text that the pointer leads to.
  std::string before = std::setlocale(LC_ALL, nullptr);
  for (const char* locale : {"C", "C.UTF-8", "POSIX"}) {
    ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale;
    Site site;
    site.config.MasterHeader.assign("Master.Hdr");
    site.Build();
    fixture::WriteFile(site.root / "Master.Hdr", header);
    ASSERT_EQ(site.Run({"-M"}).status, 0) << locale;
    EXPECT_EQ(site.Read("Pelorin.Lst").substr(0, copied.size()), copied) << locale;
  }
  std::setlocale(LC_ALL, before.c_str());
}

// An absent header is no error and gives no notice status: the list begins with its rule.
TEST(ListsRun, MissingHeaderGivesNone) {
  Site site;
  site.config.MasterHeader.assign("Absent.Hdr");
  site.Build();
  ASSERT_EQ(site.Run({"-M"}).status, 0);
  EXPECT_EQ(site.Read("Pelorin.Lst").substr(0, 3), "  \xFE");
}

// A run that fails leaves the previous lists as they were and no other file.
TEST(ListsRun, FailedRunsKeepThePreviousList) {
  // Each case breaks one thing the run needs. "told" is a part of the one message expected, not
  // all of it.
  struct Case {
    const char* name;
    std::function<void(Site&)> setUp;
    int status;
    std::string told;
  } cases[] = {
      {"uploads.dat missing", [](Site& s) { s.bbs.areaFileName = "other.dat"; }, 2,
       "Error, file: DATA\\uploads.dat\nFile not found"},
      {".dir shorter than FileCount", [](Site& s) { s.bbs.areas[0].fileCount = 5; }, 100,
       "Area 0 (Area): its .dir file cannot be read: disk read error\n"
       "Runtime error 100 (Disk read error), file: DATA\\AREA.dir"},
      {".dir missing", [](Site& s) { s.bbs.areas[0].writeDir = false; }, 2,
       "Area 0 (Area): its .dir file cannot be read: file not found\n"
       "Runtime error 2 (File not found), file: DATA\\AREA.dir"},
      {"list directory missing", [](Site& s) { s.config.MasterFile.assign("NODIR\\P.LST"); }, 3,
       "NODIR\\P.LST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Site site;
    // The path the run uses and the directory the site writes to are two settings that have to
    // agree. Keeping the data in DATA also shows that the messages give the path in its DOS form.
    site.bbs.dataPath = "DATA\\";
    site.bbs.hostDataDir = "DATA";
    site.AddArea("Area", "AREA").files = {ListedFile("A.ZIP", "#a"), ListedFile("B.ZIP", "#b")};
    c.setUp(site);
    site.Build();
    fixture::WriteFile(site.root / "Pelorin.Lst", "previous list");
    // Taken once the previous list is in place, so the comparison after the run shows a temporary
    // file left behind as well as a list that has gone.
    std::vector<std::string> before = fixture::ListDir(site.root.path());
    listtest::Ended ended = site.Run({"-M", "-N"});
    EXPECT_EQ(ended.status, c.status);
    ASSERT_EQ(ended.told.size(), 1u);
    EXPECT_TRUE(Contains(ended.told[0], c.told)) << ended.told[0];
    EXPECT_EQ(site.Read("Pelorin.Lst"), "previous list");
    EXPECT_EQ(fixture::ListDir(site.root.path()), before);
  }
}

TEST(ListsRun, SignalEndsTheRunAndKeepsThePreviousList) {
  Site site;
  site.AddArea("Area", "AREA").files = {ListedFile("A.ZIP", "#a")};
  site.Build();
  fixture::WriteFile(site.root / "Pelorin.Lst", "previous list");
  std::vector<std::string> before = fixture::ListDir(site.root.path());
  // The signal is already pending when the run starts, which makes the test independent of timing.
  // The status is 128 + 15 = 143.
  platform::PendingSignal = 15;
  EXPECT_EQ(site.Run({"-M"}).status, 128 + 15);
  // Cleared for the tests that follow, whose runs would otherwise end in the same way. The check
  // above is an EXPECT so that this line is reached even when it fails.
  platform::PendingSignal = 0;
  EXPECT_EQ(site.Read("Pelorin.Lst"), "previous list");
  EXPECT_EQ(fixture::ListDir(site.root.path()), before);
}

// The mode bits themselves have to be looked at: root can open such a file for writing, and
// replacing it by a rename asks only for rights to the directory.
TEST(ListsRun, ListWithoutWriteBitsIsRefused) {
  Site site;
  site.Build();
  fixture::WriteFile(site.root / "Pelorin.Lst", "previous list");
  std::filesystem::permissions(site.root / "Pelorin.Lst", std::filesystem::perms::owner_read |
                                                              std::filesystem::perms::group_read);
  std::vector<std::string> before = fixture::ListDir(site.root.path());
  EXPECT_EQ(site.Run({"-M"}).status, 5);
  EXPECT_EQ(site.Read("Pelorin.Lst"), "previous list");
  EXPECT_EQ(fixture::ListDir(site.root.path()), before);
}

// The download directories read ahead on threads give the lists of a run
// that searches them one by one, whatever the BBS's directories look like.
TEST(ListsRun, ReadAheadGivesTheListsOfASerialRun) {
  const struct {
    const char* what;
    std::function<void(Site&)> build;
  } cases[] = {
      {"1024 areas sharing one directory",
       [](Site& s) {
         // Every third file is there, 342 of the 1024, so online and offline lines mix all through
         // the one shared directory.
         for (int i = 0; i < 1024; ++i) {
           std::string n = std::to_string(i);
           auto& area = s.AddArea("Area " + n, "A" + n);
           area.downloadPath = "FILES\\SHARED\\";
           area.hostDownloadDir = "FILES/SHARED";
           area.files = {ListedFile("S" + n + ".ZIP", "#s" + n, 1, "03/01/91", 0, i % 3 == 0)};
         }
       }},
      {"directories missing, a file, another spelling, joined, on a drive",
       [](Site& s) {
         // Each area has a file that is there and one that is not; the lines below then give areas
         // 1 to 5 a path that is unusual in its own way, and area 0 stays plain.
         for (int i = 0; i < 6; ++i) {
           auto& area = s.AddArea("Area " + std::to_string(i), "D" + std::to_string(i));
           area.files = {ListedFile("ON.ZIP", "#on"),
                         ListedFile("OFF.ZIP", "#off", 1, "03/01/91", 0, false)};
         }
         s.bbs.areas[1].downloadPath = "FILES\\NOWHERE\\";
         // FILES is this area's host directory, so its ON.ZIP lands there as a file, and the path
         // asks for a directory of that name.
         s.bbs.areas[2].downloadPath = "FILES\\ON.ZIP\\";
         s.bbs.areas[2].hostDownloadDir = "FILES";
         // FILES\MIXED resolves to nothing, though a reader may guess files/mixed.
         s.bbs.areas[3].downloadPath = "FILES\\MIXED\\";
         s.bbs.areas[3].hostDownloadDir = "files/mixed";
         // Without a separator the path runs into the name: FILES\D4 and ON.ZIP ask for
         // FILES\D4ON.ZIP, the name the file is given on disk.
         s.bbs.areas[4].downloadPath = "FILES\\D4";
         s.bbs.areas[4].files[0].hostName = "D4ON.ZIP";
         s.bbs.areas[4].hostDownloadDir = "FILES";
         s.bbs.areas[5].downloadPath = "q:\\files\\d5\\";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Site site;
    site.config.ShowOffline = 1;
    c.build(site);
    site.Build();
    ::setenv("PELORIN_DRIVE_Q", site.root.path().c_str(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // past the clock's tick
    // With no settling time, directories written a moment ago may be read ahead too; with the
    // usual one this test would find them too fresh.
    dos::SetDirectorySettle(0);
    // Makes both lists with the given number of reader threads; 0 is the serial run that the
    // others are held against.
    auto lists = [&](int threads) {
      dos::SetReadAhead(1 << 20, threads);
      // A file in place of a download directory is told (104).
      int status = site.Run({"-M", "-N"}).status;
      EXPECT_TRUE(status == 0 || status == kNoticeStatus) << status;
      return site.Read("Pelorin.Lst") + site.Read("Pelorin.New");
    };
    const std::string serial = lists(0);
    EXPECT_NE(serial.find("     128 "), std::string::npos);  // some file is there
    EXPECT_NE(serial.find("Offline"), std::string::npos);    // and some is not
    // Whether the readers get to a directory before the listing does is the
    // machine's to say: the runs are made until one of them did.
    const uint64_t used = dos::DirectoriesUsedAhead();
    for (int run = 0; run < 50 && dos::DirectoriesUsedAhead() == used && !HasFailure(); ++run)
      EXPECT_EQ(lists(4), serial);
    dos::SetReadAhead(dos::kReadAheadBudget, -1);
    dos::SetDirectorySettle(3'000'000'000);
    // Without this check, fifty runs in which the readers came too late would pass, having
    // compared one serial run with another.
    EXPECT_GT(dos::DirectoriesUsedAhead(), used);
  }
}

// Areas of many pieces listed with their directories read ahead give what a
// run without read-ahead gives: the same lists, or the same error and the
// previous lists.
TEST(ListsRun, ReadAheadGivesTheRunOfASerialRun) {
  // Areas of three pieces each; recent files only from the second piece on,
  // some files missing and some not validated.
  auto areas = [](Site& s, int count) {
    // The conditions use different divisors, so they meet in many combinations. File 702 is the
    // first recent one: it is there, validated and has 1 + 702 % 50 = 3 blocks. File 770 is both
    // missing and not validated.
    s.config.ShowOffline = 1;
    for (int a = 0; a < count; ++a) {
      auto& area = s.AddArea("Area " + std::to_string(a), "D" + std::to_string(a));
      for (int f = 0; f < 1200; ++f) {
        std::string n = std::to_string(f);
        std::string date = f >= 700 && f % 3 == 0
                               ? listtest::DateBefore(listtest::kMonday4March1991, 2)
                               : "03/01/90";
        area.files.push_back(ListedFile("F" + n + ".ZIP", "#" + n,
                                        static_cast<uint16_t>(1 + f % 50), date,
                                        f % 11 == 0 ? 1 : 0, f % 7 != 0));
      }
    }
  };
  const struct {
    const char* what;
    int status;
    std::function<void(Site&)> build;
  } cases[] = {
      {"areas of many pieces", 0, [&](Site& s) { areas(s, 3); }},
      {"a .dir shorter than its count, past its first piece", 100,
       [&](Site& s) {
         areas(s, 3);
         // The area has 1200 records, so the read fails only after they have been used up, when
         // lines of this area and of the one before may already have been formed.
         s.bbs.areas[1].fileCount = 1500;
       }},
      {"a .dir missing after an area of many pieces", 2,
       [&](Site& s) {
         areas(s, 2);
         s.bbs.areas[1].writeDir = false;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Site site;
    c.build(site);
    site.Build();
    listtest::Ended ended[3];
    std::string lists[3];
    // The run without readers comes first, as the other two are compared with it. Whether a
    // directory was really used ahead is not asked here; the test above does that.
    const int readers[3] = {0, 4, 1};
    for (int k = 0; k < 3; ++k) {
      // Written anew for each run, so that no run can pass on the lists the one before it left.
      fixture::WriteFile(site.root / "Pelorin.Lst", "previous list");
      fixture::WriteFile(site.root / "Pelorin.New", "previous recent list");
      dos::SetReadAhead(1 << 20, readers[k]);
      ended[k] = site.Run({"-M", "-N"});
      lists[k] = site.Read("Pelorin.Lst") + site.Read("Pelorin.New");
    }
    dos::SetReadAhead(dos::kReadAheadBudget, -1);
    EXPECT_EQ(ended[0].status, c.status);
    for (int k = 1; k < 3; ++k) {
      EXPECT_EQ(ended[k].status, ended[0].status) << k;
      EXPECT_EQ(ended[k].told, ended[0].told) << k;
      EXPECT_EQ(lists[k], lists[0]) << k;
    }
    if (c.status) {
      // A failed run leaves both lists alone, even if the Master list was the one that failed.
      EXPECT_EQ(lists[0], "previous listprevious recent list");
    }
  }
}

// However a list run ends, the threads that read ahead for it are gone.
TEST(ListsRun, ReadAheadEndsWithTheRun) {
  // Four ways for a run to end: at its normal end, in the middle of the areas, before any list is
  // begun (the Master list is given the name of the BBS's own status.dat), and by a signal.
  const struct {
    const char* what;
    int status;
    std::function<void(Site&)> setUp;
  } cases[] = {
      {"the run ends well", 0, [](Site&) {}},
      {"a run-time error in the second area", 100, [](Site& s) { s.bbs.areas[1].fileCount = 9; }},
      {"a list refused before it is begun", 5,
       [](Site& s) { s.config.MasterFile.assign("status.dat"); }},
      {"SIGTERM", 128 + 15, [](Site&) { platform::PendingSignal = 15; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Site site;
    for (int i = 0; i < 8; ++i)
      site.AddArea("Area " + std::to_string(i), "D" + std::to_string(i)).files = {
          ListedFile("A.ZIP", "#a"), ListedFile("B.ZIP", "#b")};
    c.setUp(site);
    site.Build();
    dos::SetReadAhead(1, 4);  // the readers wait for room till the end
    {                         // a sanitizer's own threads start with the first thread
      // The braces matter: background is destroyed at the end of the block, before the threads are
      // counted.
      platform::Background background({});
      dos::PlanDirectories({"."});
      dos::EndDirectoryPlan();
    }
    // Counted after the warm-up and just before the run, so that a difference afterwards can only
    // come from the run.
    int before = ThreadsNow();
    EXPECT_EQ(site.Run({"-M", "-N"}).status, c.status);
    EXPECT_EQ(ThreadsNow(), before);
    // The SIGTERM case sets the signal in its setUp, so it is cleared here, within the loop,
    // before another run can meet it.
    platform::PendingSignal = 0;
    dos::SetReadAhead(dos::kReadAheadBudget, -1);
  }
}

}  // namespace
