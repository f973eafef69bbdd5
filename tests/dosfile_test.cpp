#include "platform/dos/dosfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "bbsfixture.h"
#include "platform/dos/errors.h"
#include "platform/dos/sidefile.h"
#include "platform/sys/background.h"
#include "platform/sys/syscalls.h"
#include "syscall_faults.h"

namespace {

using fixture::ChangeDir;
using fixture::Exists;
using fixture::ReadFile;
using fixture::TempDir;
using fixture::WriteFile;

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t Mode(const std::string& path) {
  struct stat st;
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// A tree with mixed-case names; drive Q maps to its root.
struct Tree {
  TempDir root;
  Tree() {
    WriteFile(root / "Files/Util/Notes.TXT", "notes");
    WriteFile(root / "Files/Util/ReadOnly.Dat", "ro");
    ::chmod((root / "Files/Util/ReadOnly.Dat").c_str(), 0444);
    ::setenv("PELORIN_DRIVE_Q", root.path().c_str(), 1);
    ::unsetenv("PELORIN_DRIVE_R");
  }
};

// An error's words inside a sentence: the first letter lowered, but not
// that of an abbreviation.
TEST(DosErrors, ReasonInsideASentence) {
  const std::pair<int, const char*> cases[] = {
      {dos::kFileNotFound, "file not found"},
      {dos::kAccessDenied, "file access denied"},
      {dos::kDiskReadError, "disk read error"},
      {999, "I/O error"},
  };
  for (const auto& [code, reason] : cases) EXPECT_EQ(dos::ErrorReason(code), reason) << code;
}

TEST(DosFileNames, ResolveAndOpen) {
  Tree tree;
  ChangeDir here(tree.root.path());
  const std::string& r = tree.root.path();
  struct Case {
    std::string dosName;
    std::string host;  // expected host path ("" when err is not 0)
    int err;           // from ResolveName
    int open;          // from OpenRead
  } cases[] = {
      {"files\\util\\notes.txt", "Files/Util/Notes.TXT", 0, 0},
      {"Files/Util/Notes.TXT", "Files/Util/Notes.TXT", 0, 0},
      {"q:\\FILES\\UTIL\\NOTES.TXT", r + "/Files/Util/Notes.TXT", 0, 0},
      {"Q:/files//util/notes.txt", r + "/Files/Util/Notes.TXT", 0, 0},
      {"Q:files\\util\\", r + "/Files/Util", 0, dos::kAccessDenied},
      // From the root of drive Q:, which holds the current directory.
      {"\\FILES\\util\\Notes.txt", r + "/Files/Util/Notes.TXT", 0, 0},
      {r + "\\FILES\\util\\Notes.txt", "", dos::kPathNotFound, dos::kPathNotFound},
      {"files\\util\\readonly.dat", "Files/Util/ReadOnly.Dat", 0, 0},
      {"files\\util\\New.Txt", "Files/Util/New.Txt", 0, dos::kFileNotFound},
      {"files\\util\\notes.txt\\", "Files/Util/Notes.TXT", 0, dos::kPathNotFound},
      {"files\\nodir\\notes.txt", "", dos::kPathNotFound, dos::kPathNotFound},
      {"files\\util\\notes.txt\\x", "", dos::kPathNotFound, dos::kPathNotFound},
      {"R:\\notes.txt", "", dos::kPathNotFound, dos::kPathNotFound},
      {"1:\\notes.txt", "", dos::kPathNotFound, dos::kPathNotFound},
      {"files\\util\\notes.txt" + std::string(1, '\0') + "x", "", dos::kPathNotFound,
       dos::kPathNotFound},
      {"", "", 0, dos::kFileNotFound},
  };
  for (const Case& c : cases) {
    int err = -1;
    std::string host = dos::ResolveName(c.dosName, err);
    EXPECT_EQ(err, c.err) << c.dosName;
    if (c.err == 0) {
      EXPECT_EQ(host, c.host) << c.dosName;
    }
    dos::RecordFile file(1);
    EXPECT_EQ(file.OpenRead(c.dosName), c.open) << c.dosName;
    EXPECT_EQ(file.IOResult(), c.open) << c.dosName;
    EXPECT_EQ(file.IsOpen(), c.open == 0) << c.dosName;
  }
}

// A 146-byte record: its number in the first four bytes, then a pattern.
struct Rec {
  char bytes[146];
  uint32_t Index() const {
    uint32_t i;
    std::memcpy(&i, bytes, 4);
    return i;
  }
};

std::string Records(uint32_t count, std::size_t extraBytes = 0) {
  std::string out;
  for (uint32_t i = 0; i < count; ++i) {
    Rec rec;
    std::memset(rec.bytes, static_cast<int>(i & 0x7f), sizeof rec.bytes);
    std::memcpy(rec.bytes, &i, 4);
    out.append(rec.bytes, sizeof rec.bytes);
  }
  return out + std::string(extraBytes, 'z');
}

struct RootCase {
  const char* cwd;                  // under the tree
  std::vector<const char*> drives;  // "C=dir": PELORIN_DRIVE_C, under the tree
  std::string dosName;              // "@" stands for the tree's host path
  std::string host;                 // what ResolveName gives, "@" as above
};

// A name that starts with a separator is on the root of the current drive:
// the mapped drive whose directory holds the current directory (by what the
// directories are, a link's too), the nearest when several do; where none
// does, the host's root.
TEST(DosFileNames, RootOfTheCurrentDrive) {
  TempDir tree;
  const std::string& r = tree.path();
  WriteFile(tree / "dosc/BBS/LISTS/ALL.LST", "");
  WriteFile(tree / "dosc/BBS/sub/x", "");
  WriteFile(tree / "outside/x.txt", "");
  ASSERT_EQ(::symlink("dosc", (tree / "linkc").c_str()), 0);
  const RootCase cases[] = {
      {"dosc/BBS/sub", {"C=dosc"}, "\\BBS\\LISTS\\ALL.LST", "@/dosc/BBS/LISTS/ALL.LST"},
      {"dosc", {"C=dosc"}, "/bbs/lists/all.lst", "@/dosc/BBS/LISTS/ALL.LST"},
      {"dosc/BBS/sub", {"C=linkc"}, "\\BBS\\LISTS\\ALL.LST", "@/linkc/BBS/LISTS/ALL.LST"},
      {"dosc/BBS/sub", {"C=dosc", "E=dosc/BBS"}, "\\LISTS\\ALL.LST", "@/dosc/BBS/LISTS/ALL.LST"},
      {"dosc/BBS/sub", {"E=dosc/BBS", "C=dosc"}, "\\SUB\\X", "@/dosc/BBS/sub/x"},
      {"outside", {"C=dosc"}, "@/outside/x.txt", "@/outside/x.txt"},
      {"outside", {"C=dosc"}, "@\\OUTSIDE\\X.TXT", "@/outside/x.txt"},
      {"dosc/BBS/sub", {}, "@/dosc/BBS/sub/x", "@/dosc/BBS/sub/x"},
  };
  auto at = [&](std::string name) {
    if (!name.empty() && name[0] == '@') name = r + name.substr(1);
    return name;
  };
  for (const RootCase& c : cases) {
    ChangeDir here(r + "/" + c.cwd);
    for (char letter = 'A'; letter <= 'Z'; ++letter)
      ::unsetenv((std::string("PELORIN_DRIVE_") + letter).c_str());
    for (std::string drive : c.drives)
      ::setenv(("PELORIN_DRIVE_" + drive.substr(0, 1)).c_str(), (r + "/" + drive.substr(2)).c_str(),
               1);
    int err = -1;
    EXPECT_EQ(dos::ResolveName(at(c.dosName), err), at(c.host)) << c.cwd << " | " << c.dosName;
    EXPECT_EQ(err, 0) << c.dosName;
  }
  for (char letter : {'C', 'E'}) ::unsetenv((std::string("PELORIN_DRIVE_") + letter).c_str());
}

TEST(DosFileNames, DirectoryOnTheWayIsADirectory) {
  // "data" is a file; DOS finds the directory "DATA" for "data\x.dat".
  TempDir root;
  ChangeDir here(root.path());
  WriteFile(root / "data", "not a directory");
  WriteFile(root / "DATA/x.dat", "x");
  int err = -1;
  EXPECT_EQ(dos::ResolveName("data\\x.dat", err), "DATA/x.dat");
  EXPECT_EQ(err, 0);
  EXPECT_EQ(dos::ResolveName("data", err), "data");
}

// A record past 4 GiB (a sparse file), on a 32-bit system too: counted,
// read by its position and in turn.
TEST(DosRecordFile, RecordsPastFourGiB) {
  TempDir dir;
  ChangeDir here(dir.path());
  const uint32_t k = 40'000'000;  // at 5.8 GB
  Rec last{};
  std::memcpy(last.bytes, &k, 4);
  int fd = ::open("huge.dir", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, &last, sizeof last, off_t{k} * off_t{sizeof last}), ssize_t(sizeof last));
  ::close(fd);
  dos::RecordFile file(sizeof(Rec));
  ASSERT_EQ(file.OpenRead("huge.dir"), 0);
  EXPECT_EQ(file.Size(), long(k) + 1);
  Rec rec{};
  ASSERT_EQ(file.ReadAt(k, &rec), 0);
  EXPECT_EQ(rec.Index(), k);
  EXPECT_TRUE(file.Eof());
  ASSERT_EQ(file.ReadAt(k - 1, &rec), 0);
  EXPECT_EQ(rec.Index(), 0u);  // a hole reads as zeros
  ASSERT_EQ(file.Read(&rec), 0);
  EXPECT_EQ(rec.Index(), k);
  EXPECT_EQ(file.Close(), 0);
}

TEST(DosRecordFile, ReadsAcrossChunksInOrderAndByPosition) {
  TempDir dir;
  ChangeDir here(dir.path());
  const uint32_t n = 5000;  // several read-ahead chunks
  WriteFile("big.dir", Records(n, 100));
  dos::RecordFile file(sizeof(Rec));
  ASSERT_EQ(file.OpenRead("BIG.DIR"), 0);
  EXPECT_EQ(file.Size(), long(n));
  Rec rec{};
  for (uint32_t i = 0; i < n; ++i) {
    ASSERT_FALSE(file.Eof());
    ASSERT_EQ(file.Read(&rec), 0) << i;
    ASSERT_EQ(rec.Index(), i);
    ASSERT_EQ(rec.bytes[145], char(i & 0x7f));
  }
  EXPECT_TRUE(file.Eof());  // only 100 bytes, less than a record, are left
  EXPECT_EQ(file.Read(&rec), dos::kDiskReadError);
  for (uint32_t k : {4999u, 0u, 2500u, 2501u, 17u, 4000u}) {
    ASSERT_EQ(file.ReadAt(k, &rec), 0);
    EXPECT_EQ(rec.Index(), k);
  }
  EXPECT_EQ(file.Read(&rec), 0);
  EXPECT_EQ(rec.Index(), 4001u);
  EXPECT_EQ(file.ReadAt(n, &rec), dos::kDiskReadError);
  EXPECT_EQ(file.Seek(n - 1), 0);
  EXPECT_EQ(file.Read(&rec), 0);
  EXPECT_EQ(file.Close(), 0);

  WriteFile("whole.dir", Records(2));
  ASSERT_EQ(file.OpenRead("whole.dir"), 0);
  EXPECT_EQ(file.Read(&rec), 0);
  EXPECT_EQ(file.Read(&rec), 0);
  EXPECT_TRUE(file.Eof());
  file.Close();

  WriteFile("empty.dir", "");
  ASSERT_EQ(file.OpenRead("empty.dir"), 0);
  EXPECT_EQ(file.Size(), 0);
  EXPECT_TRUE(file.Eof());
  EXPECT_EQ(file.Read(&rec), dos::kDiskReadError);
}

// A file is read in chunks no longer than it was when opened; what it gains
// after the open (the rest of a record cut short, records after it) is
// still read, as from a file read to its end.
TEST(DosRecordFile, ReadsWhatTheFileGainedAfterItsOpen) {
  TempDir dir;
  ChangeDir here(dir.path());
  std::string all = Records(6);
  WriteFile("grows.dir", all.substr(0, 3 * sizeof(Rec) + 50));
  dos::RecordFile file(sizeof(Rec));
  ASSERT_EQ(file.OpenRead("grows.dir"), 0);
  Rec rec{};
  ASSERT_EQ(file.Read(&rec), 0);
  {
    std::ofstream more("grows.dir", std::ios::binary | std::ios::app);
    more << all.substr(3 * sizeof(Rec) + 50);
  }
  for (uint32_t i = 1; i < 6; ++i) {
    ASSERT_EQ(file.Read(&rec), 0) << i;
    EXPECT_EQ(rec.Index(), i);
  }
  EXPECT_EQ(file.Read(&rec), dos::kDiskReadError);
}

// A record file may read into the buffer an earlier one read through:
// nothing of the earlier file's bytes is taken for the later one's.
TEST(DosRecordFile, NothingOfAnEarlierFileInItsBuffer) {
  TempDir dir;
  ChangeDir here(dir.path());
  WriteFile("big.dir", Records(1000));
  WriteFile("short.dir", Records(1, 70));
  {
    dos::RecordFile big(sizeof(Rec));
    ASSERT_EQ(big.OpenRead("big.dir"), 0);
    Rec rec{};
    for (int i = 0; i < 600; ++i) ASSERT_EQ(big.Read(&rec), 0);
  }
  dos::RecordFile file(sizeof(Rec));
  ASSERT_EQ(file.OpenRead("short.dir"), 0);
  std::vector<char> records;
  std::size_t offset = 0;
  ASSERT_EQ(file.TakeRecords(10, records, offset), 1u);
  EXPECT_EQ(std::memcmp(records.data() + offset, Records(1).data(), sizeof(Rec)), 0);
  Rec rec{};
  EXPECT_EQ(file.Read(&rec), dos::kDiskReadError);
  EXPECT_TRUE(file.Eof());
}

TEST(DosRecordFile, NotOpenGives103) {
  dos::RecordFile file(4);
  char rec[4];
  const std::function<int()> ops[] = {
      [&] { return file.Read(rec); },   [&] { return file.ReadAt(0, rec); },
      [&] { return file.Seek(1); },     [&] { return file.Write(rec); },
      [&] { return file.Close(); },     [&] { return file.Commit(); },
      [&] { return int(file.Size()); }, [&] { return int(file.Eof()); },
  };
  for (const auto& op : ops) {
    op();
    EXPECT_EQ(file.IOResult(), dos::kFileNotOpen);
  }
  EXPECT_EQ(file.Size(), -1);
  EXPECT_TRUE(file.Eof());
}

TEST(DosRecordFile, CreateReplacingCommitsUnderTheRightName) {
  TempDir dir;
  ChangeDir here(dir.path());
  WriteFile("OLD.CFG", "old contents");
  ::chmod("OLD.CFG", 0640);
  {
    dos::RecordFile out(4);
    ASSERT_EQ(out.CreateReplacing("old.cfg"), 0);
    EXPECT_EQ(out.Write("abcd"), 0);
    EXPECT_EQ(out.Write("efgh"), 0);
    EXPECT_EQ(ReadFile("OLD.CFG"), "old contents");  // whole until the commit
    // The new file has no name yet (where the file system allows).
    EXPECT_EQ(Names(".").size(), faults::UnnamedFilesWork(".") ? 1u : 2u);
    EXPECT_EQ(out.Commit(), 0);
    EXPECT_FALSE(out.IsOpen());
  }
  EXPECT_EQ(Names("."), std::vector<std::string>{"OLD.CFG"});
  EXPECT_EQ(ReadFile("OLD.CFG"), "abcdefgh");
  EXPECT_EQ(Mode("OLD.CFG"), 0640u);

  {
    dos::RecordFile out(4);
    ASSERT_EQ(out.CreateReplacing("New.Cfg"), 0);
    EXPECT_EQ(out.Write("1234"), 0);
    EXPECT_EQ(out.Seek(0), 0);
    char back[4];
    EXPECT_EQ(out.Read(back), 0);
    EXPECT_EQ(std::string(back, 4), "1234");
    EXPECT_EQ(out.Commit(), 0);
  }
  EXPECT_EQ(Names("."), (std::vector<std::string>{"New.Cfg", "OLD.CFG"}));
  EXPECT_EQ(ReadFile("New.Cfg"), "1234");

  // Never committed: destroyed, or closed; the old file stays as it was.
  {
    dos::RecordFile out(4);
    ASSERT_EQ(out.CreateReplacing("new.cfg"), 0);
    out.Write("xxxx");
  }
  {
    dos::RecordFile out(4);
    ASSERT_EQ(out.CreateReplacing("new.cfg"), 0);
    out.Write("yyyy");
    EXPECT_EQ(out.Close(), 0);
  }
  EXPECT_EQ(Names("."), (std::vector<std::string>{"New.Cfg", "OLD.CFG"}));
  EXPECT_EQ(ReadFile("New.Cfg"), "1234");
}

// Runs body in a child with RLIMIT_FSIZE set to limit bytes; its exit status
// is body's result. The parent's own limit is left alone.
int WithFileSizeLimit(rlim_t limit, const std::function<int()>& body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_IGN);  // as the program has it: a write error, not death
    rlimit rl{};
    ::getrlimit(RLIMIT_FSIZE, &rl);
    rl.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &rl);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
}

TEST(DosRecordFile, FailedCreateLeavesOldFileWhole) {
  TempDir dir;
  ChangeDir here(dir.path());
  WriteFile("Keep.Cfg", "old");
  WriteFile("ro/Keep.Cfg", "old");
  ::chmod("ro/Keep.Cfg", 0444);  // no write bits: refused even to root
  std::filesystem::create_directory("adir");
  std::filesystem::create_directory("locked");
  WriteFile("locked/Keep.Cfg", "old");
  ::chmod("locked", 0555);
  struct Case {
    const char* name;
    int result;
  } cases[] = {
      {"ro\\keep.cfg", dos::kAccessDenied},
      {"adir", dos::kAccessDenied},
      {"missing\\keep.cfg", dos::kPathNotFound},
      {"locked\\keep.cfg", ::geteuid() == 0 ? 0 : dos::kAccessDenied},
  };
  for (const Case& c : cases) {
    dos::RecordFile out(3);
    EXPECT_EQ(out.CreateReplacing(c.name), c.result) << c.name;
    EXPECT_EQ(out.IsOpen(), c.result == 0) << c.name;
  }
  EXPECT_EQ(ReadFile("ro/Keep.Cfg"), "old");
  EXPECT_EQ(Names("ro"), std::vector<std::string>{"Keep.Cfg"});
  EXPECT_EQ(Names("locked"), std::vector<std::string>{"Keep.Cfg"});

  // A full disk: the write fails with 101 and the temporary file goes.
  int code = WithFileSizeLimit(1000, [] {
    dos::RecordFile out(100);
    if (out.CreateReplacing("keep.cfg") != 0) return 1;
    char rec[100] = {};
    for (int i = 0; i < 20; ++i)
      if (int r = out.Write(rec)) return r == dos::kDiskWriteError && !out.IsOpen() ? 0 : 2;
    return 3;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadFile("Keep.Cfg"), "old");
  EXPECT_EQ(Names("."), (std::vector<std::string>{"Keep.Cfg", "adir", "locked", "ro"}));
}

struct LinesCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> lines;
};

TEST(DosTextReader, LineReads) {
  TempDir dir;
  ChangeDir here(dir.path());
  const LinesCase cases[] = {
      {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
      {"lone LF inside", "a\nb\r\nc\r\n", {"a", "b", "c"}},
      {"300 characters", std::string(300, 'x') + "\r\nnext\r\n", {std::string(255, 'x'), "next"}},
      {"LF only", "a\nb\n", {"a", "b"}},
      {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
      {"300 characters before an LF",
       std::string(300, 'x') + "\nnext",
       {std::string(255, 'x'), "next"}},
      {"Ctrl-Z", "a\r\nb\x1a\r\nc\r\n", {"a", "b"}},
      {"Ctrl-Z first",
       "\x1a"
       "a\r\n",
       {}},
      {"no final CR", "a\r\nlast", {"a", "last"}},
      {"CR alone", "a\r\rb\r", {"a", "", "b"}},
      {"LF first", "\r\n\nx\r\n", {"", "", "x"}},
      {"empty", "", {}},
  };
  for (const LinesCase& c : cases) {
    WriteFile("T.HDR", c.bytes);
    dos::TextReader in;
    ASSERT_EQ(in.Open("t.hdr"), 0) << c.what;
    std::vector<std::string> got;
    std::string line;
    while (in.ReadLine(line)) got.push_back(line);
    EXPECT_EQ(got, c.lines) << c.what;
    EXPECT_FALSE(in.ReadLine(line)) << c.what;
    EXPECT_EQ(in.IOResult(), 0) << c.what;
  }
}

TEST(DosTextReader, LongFileAcrossChunks) {
  TempDir dir;
  ChangeDir here(dir.path());
  std::string bytes;
  std::vector<std::string> lines;
  const char* const ends[] = {"\r\n", "\n", "\r"};  // across the chunks' ends too
  for (int i = 0; bytes.size() < 300000; ++i) {
    lines.push_back(std::string(i % 300, char('a' + i % 26)));
    bytes += lines.back() + ends[i % 3];
    if (lines.back().size() > 255) lines.back().resize(255);
  }
  WriteFile("big.hdr", bytes);
  dos::TextReader in;
  ASSERT_EQ(in.Open("big.hdr"), 0);
  std::string line;
  std::size_t n = 0;
  while (in.ReadLine(line)) {
    ASSERT_LT(n, lines.size());
    ASSERT_EQ(line, lines[n]) << n;
    ++n;
  }
  EXPECT_EQ(n, lines.size());
}

TEST(DosTextReader, OpenFailures) {
  Tree tree;
  ChangeDir here(tree.root.path());
  dos::TextReader in;
  std::string line;
  EXPECT_EQ(in.Open("files\\missing.hdr"), dos::kFileNotFound);
  EXPECT_FALSE(in.ReadLine(line));
  EXPECT_EQ(in.Open("nodir\\x.hdr"), dos::kPathNotFound);
  EXPECT_EQ(in.Open("files"), dos::kAccessDenied);
  EXPECT_EQ(in.Open("Q:\\files\\util\\readonly.dat"), 0);
  EXPECT_TRUE(in.ReadLine(line));
  EXPECT_EQ(line, "ro");
}

TEST(DosTextWriter, CommitsThroughTemporary) {
  TempDir dir;
  ChangeDir here(dir.path());
  WriteFile("PELORIN.LST", "previous list");
  {
    dos::TextWriter out(4);  // small buffer: many flushes
    ASSERT_EQ(out.CreateReplacing("Pelorin.Lst"), 0);
    EXPECT_EQ(out.HostPath(), "PELORIN.LST");
    EXPECT_EQ(out.WriteLine("first line"), 0);
    EXPECT_EQ(out.Write("ab"), 0);
    EXPECT_EQ(out.WriteLine(""), 0);
    EXPECT_EQ(out.Write("tail"), 0);
    EXPECT_EQ(ReadFile("PELORIN.LST"), "previous list");
    EXPECT_EQ(Names(".").size(), faults::UnnamedFilesWork(".") ? 1u : 2u);
    EXPECT_EQ(out.Commit(), 0);
    EXPECT_EQ(out.Write("x"), dos::kFileNotOpen);
  }
  EXPECT_EQ(Names("."), std::vector<std::string>{"PELORIN.LST"});
  EXPECT_EQ(ReadFile("PELORIN.LST"), "first line\r\nab\r\ntail");

  {
    dos::TextWriter out;
    ASSERT_EQ(out.CreateReplacing("pelorin.lst"), 0);
    out.WriteLine(std::string(20000, 'y'));
  }
  EXPECT_EQ(Names("."), std::vector<std::string>{"PELORIN.LST"});
  EXPECT_EQ(ReadFile("PELORIN.LST"), "first line\r\nab\r\ntail");
}

// The directory's flush after the new file is put in place fails: the commit
// is 101, and the new file stands under the target's name, nothing else left
// beside it; with a target there or not, an unnamed file or a named one.
TEST(DosReplacement, FailedDirectoryFlushIs101WithTheNewFileInPlace) {
  for (bool existed : {true, false}) {
    for (bool refuseUnnamed : {false, true}) {
      SCOPED_TRACE(testing::Message() << "existed " << existed << ", named " << refuseUnnamed);
      TempDir dir;
      ChangeDir here(dir.path());
      auto write = [&](long failAt, std::vector<std::string>* calls) {
        std::filesystem::remove("Pelorin.Lst");
        if (existed) WriteFile("PELORIN.LST", "previous list");
        faults::Injector injector(failAt, EIO, false, refuseUnnamed);
        faults::Now().names = calls;
        dos::TextWriter out;
        int r = out.CreateReplacing("Pelorin.Lst");
        if (r == 0) r = out.WriteLine("new list");
        if (r == 0) r = out.Commit();
        faults::Now().names = nullptr;
        return r;
      };
      std::vector<std::string> calls;
      ASSERT_EQ(write(0, &calls), 0);
      auto last = std::find(calls.rbegin(), calls.rend(), "fsync");
      ASSERT_NE(last, calls.rend());
      long directoryFlush = static_cast<long>(calls.rend() - last);
      EXPECT_EQ(write(directoryFlush, nullptr), dos::kDiskWriteError);
      EXPECT_EQ(faults::Now().failed, "fsync");
      const char* name = existed ? "PELORIN.LST" : "Pelorin.Lst";
      EXPECT_EQ(Names("."), std::vector<std::string>{name});
      EXPECT_EQ(ReadFile(name), "new list\r\n");
    }
  }
}

TEST(DosTextWriter, Failures) {
  TempDir dir;
  ChangeDir here(dir.path());
  WriteFile("ro.lst", "old");
  ::chmod("ro.lst", 0444);
  dos::TextWriter out;
  EXPECT_EQ(out.CreateReplacing("RO.LST"), dos::kAccessDenied);
  EXPECT_EQ(out.CreateReplacing("missing\\new.lst"), dos::kPathNotFound);
  EXPECT_EQ(out.WriteLine("x"), dos::kFileNotOpen);
  EXPECT_EQ(out.Commit(), dos::kFileNotOpen);
  EXPECT_EQ(ReadFile("ro.lst"), "old");

  WriteFile("full.lst", "old");
  int code = WithFileSizeLimit(10000, [] {
    dos::TextWriter w;
    if (w.CreateReplacing("full.lst") != 0) return 1;
    for (int i = 0; i < 1000; ++i)
      if (int r = w.WriteLine(std::string(70, 'x'))) return r == dos::kDiskWriteError ? 0 : 2;
    return w.Commit() == dos::kDiskWriteError ? 0 : 3;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadFile("full.lst"), "old");
  EXPECT_EQ(Names("."), (std::vector<std::string>{"full.lst", "ro.lst"}));
}

// A file whose flush was started early: committed, it is whole, whatever
// was written after; dropped, it leaves the old file; created anew, the
// new one is what the commit puts in place.
TEST(DosTextWriter, SyncAhead) {
  TempDir dir;
  ChangeDir here(dir.path());
  const struct {
    const char* what;
    bool createAgain, commit;
    const char* after;  // written after the early flush began
    const char* left;
  } cases[] = {
      {"committed", false, true, "", "one\r\n"},
      {"written to after, committed", false, true, "two", "one\r\ntwo\r\n"},
      {"dropped", false, false, "two", "old"},
      {"created anew, committed", true, true, "three", "three\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("NEW.LST", "old");
    {
      dos::TextWriter out;
      ASSERT_EQ(out.CreateReplacing("NEW.LST"), 0);
      EXPECT_EQ(out.WriteLine("one"), 0);
      EXPECT_EQ(out.SyncAhead(), 0);
      if (c.createAgain) {
        EXPECT_EQ(out.CreateReplacing("NEW.LST"), 0);
      }
      if (*c.after) {
        EXPECT_EQ(out.WriteLine(c.after), 0);
      }
      if (c.commit) {
        EXPECT_EQ(out.Commit(), 0);
      }
    }
    EXPECT_EQ(ReadFile("NEW.LST"), c.left);
    EXPECT_EQ(Names("."), std::vector<std::string>{"NEW.LST"});
  }
  dos::TextWriter closed;
  EXPECT_EQ(closed.SyncAhead(), dos::kFileNotOpen);
}

// A long file is written and flushed on threads of its own while it is
// written (with a Background that allows them) or flushed inline (without
// one): neither changes what the commit or an abandoned file leaves.
TEST(DosTextWriter, LongFiles) {
  TempDir dir;
  ChangeDir here(dir.path());
  auto line = [](int i) { return "line " + std::to_string(i) + std::string(90, '.'); };
  auto write = [&](int lines, bool commit) {
    dos::TextWriter out;
    if (int r = out.CreateReplacing("LONG.LST")) return r;
    for (int i = 0; i < lines; ++i)
      if (int r = out.WriteLine(line(i))) return r;
    return commit ? out.Commit() : 0;
  };
  auto expected = [&](int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) text += line(i) + "\r\n";
    return text;
  };
  for (bool threads : {true, false}) {
    SCOPED_TRACE(threads ? "on threads" : "inline");
    std::optional<platform::Background> background;
    if (threads)
      background.emplace(platform::Background::Work{platform::Background::kWritersFrom, 1});
    uint64_t started = platform::Background::Started();
    WriteFile("LONG.LST", std::string(3 << 20, 'o'));
    EXPECT_EQ(write(100000, true), 0);  // about 10 MiB
    EXPECT_EQ(ReadFile("LONG.LST"), expected(100000));
    EXPECT_EQ(platform::Background::Started() > started, threads);
    EXPECT_EQ(write(60000, false), 0);  // abandoned past the first flush
    EXPECT_EQ(write(70000, true), 0);
    EXPECT_EQ(ReadFile("LONG.LST"), expected(70000));
    EXPECT_EQ(WithFileSizeLimit(6 << 20, [&] { return write(100000, true); }),
              dos::kDiskWriteError);
    EXPECT_EQ(ReadFile("LONG.LST"), expected(70000));
    EXPECT_EQ(Names("."), std::vector<std::string>{"LONG.LST"});
  }
}

// A run that ends (its Background with it) while a long file is being
// written on threads drops the file: the writer fails, the old file stays.
TEST(DosTextWriter, LongFileOutlivingItsBackground) {
  TempDir dir;
  ChangeDir here(dir.path());
  WriteFile("LONG.LST", "old");
  dos::TextWriter out;
  std::string line(98, '.');
  {
    platform::Background background(
        platform::Background::Work{platform::Background::kWritersFrom, 1});
    ASSERT_EQ(out.CreateReplacing("LONG.LST"), 0);
    for (int i = 0; i < 60000; ++i) ASSERT_EQ(out.WriteLine(line), 0);
  }
  int r = 0;
  for (int i = 0; i < 2000 && !r; ++i) r = out.WriteLine(line);
  if (!r) r = out.Commit();
  EXPECT_EQ(r, dos::kDiskWriteError);
  EXPECT_EQ(ReadFile("LONG.LST"), "old");
  EXPECT_EQ(Names("."), std::vector<std::string>{"LONG.LST"});
}

// Bytes written into a side file and put after a start written at the end:
// none, a few and more than the block a copy by reading and writing takes,
// copied by the kernel or (refused) read and written, in an unnamed side
// file or (the file system refusing one) a named one removed at once.
ssize_t RefusedCopy(int, off_t*, int, off_t*, std::size_t, unsigned) {
  errno = EXDEV;
  return -1;
}
int NoUnnamedOpenAt(int dirFd, const char* path, int flags, mode_t mode) {
  if ((flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return sys::RealCalls().openat(dirFd, path, flags, mode);
}

TEST(DosTextWriter, SideFileAfterTheStart) {
  TempDir dir;
  ChangeDir here(dir.path());
  struct Case {
    std::size_t size;
    bool copyRefused, unnamedRefused;
  };
  for (Case c :
       {Case{0, false, false}, Case{5, false, false}, Case{(1u << 20) * 3 + 7, false, false},
        Case{(1u << 20) * 3 + 7, true, false}, Case{5, false, true}}) {
    SCOPED_TRACE(testing::Message() << c.size << " " << c.copyRefused << c.unnamedRefused);
    if (c.copyRefused) sys::SetCall("copy_file_range", RefusedCopy);
    if (c.unnamedRefused) sys::SetCall("openat", NoUnnamedOpenAt);
    std::string body;
    for (std::size_t i = 0; i < c.size; ++i) body += static_cast<char>('a' + i * 7 % 26);
    dos::TextWriter out(1);
    dos::SideFile side;
    ASSERT_EQ(out.CreateReplacing("PAGE.HTM"), 0);
    ASSERT_EQ(out.OpenSide(side), 0);
    for (std::size_t at = 0; at < c.size; at += 65536)
      ASSERT_EQ(side.Write(std::string_view(body).substr(at, 65536)), 0);
    ASSERT_EQ(out.Write("<head>"), 0);
    ASSERT_EQ(out.AppendSide(side), 0);
    ASSERT_EQ(out.Commit(), 0);
    sys::ResetCalls();
    EXPECT_TRUE(ReadFile("PAGE.HTM") == "<head>" + body);
    EXPECT_EQ(Names("."), std::vector<std::string>{"PAGE.HTM"});
  }
}

}  // namespace
