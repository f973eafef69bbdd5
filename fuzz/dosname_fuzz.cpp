// DOS names on a small fixed tree: ResolveName on any name, FindFile on any
// directory and file name. Drive C: maps to the tree's c/, D: to c/FILES/;
// the current directory is home/.
//
// Input: a byte of flags (bit 0: forget the cached directories first; bit 1:
// set the cache budget to one of four sizes, bits 2..3), a byte that splits
// the rest into the directory and the file name for FindFile; the rest is
// the name.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "bbsfixture.h"
#include "fuzz.h"
#include "platform/dos/dircache.h"
#include "platform/dos/dosfile.h"

namespace {

namespace fs = std::filesystem;

struct Site {
  fixture::TempDir root;
  std::string home = root / "home";
  Site() {
    for (const char* file : {"c/BBS/DATA/uploads.dat", "c/BBS/DATA/Area1.dir", "c/BBS/status.dat",
                             "c/FILES/util/pktool.zip", "c/FILES/util/PKTOOL.ZIP", "c/files/readme",
                             "c/Mixed/Case.Txt", "c/Mixed/.hidden", "c/Mixed/two words.txt",
                             "home/status.dat", "home/sub/x", "home/SUB2/Y.Z"})
      fixture::WriteFile(root / file, "x");
    fixture::MakeDirs(root / "c/empty");
    fs::create_symlink("uploads.dat", root / "c/BBS/DATA/link.dir");
    fs::create_symlink("nothing", root / "c/BBS/DATA/dangling.dir");
    fs::create_directory_symlink("../BBS", root / "c/files/bbs");
    ::setenv("PELORIN_DRIVE_C", (root / "c").c_str(), 1);
    ::setenv("PELORIN_DRIVE_D", (root / "c/FILES").c_str(), 1);
  }
  // Whether a host path from ResolveName lies in the tree.
  bool Inside(const std::string& path) const {
    std::error_code ec;
    fs::path full = fs::weakly_canonical(fs::path(home) / path, ec);
    std::string s = full.string();
    return !ec && s.compare(0, root.path().size() + 1, root.path() + "/") == 0;
  }
};

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool RegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

constexpr std::size_t kBudgets[] = {0, 64, 4096, 256 * 1024};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static Site site;
  fuzz::Input in(data, size);
  uint8_t flags = in.Byte();
  uint8_t split = in.Byte();
  std::string name = in.Rest();
  fixture::ChangeDir cd(site.home);
  if (flags & 0x01) dos::ForgetDirectories();
  if (flags & 0x02) dos::SetDirectoryCacheBudget(kBudgets[(flags >> 2) & 3]);

  int err = -1;
  std::string path = dos::ResolveName(name, err);
  if (err != 0 && err != 3) __builtin_trap();
  // Within the tree the result resolves to itself: an existing name keeps
  // its spelling, a new last component the spelling given.
  if (err == 0 && site.Inside(path)) {
    int again = -1;
    if (dos::ResolveName(path, again) != path || again != 0) __builtin_trap();
  }

  std::string_view dir =
      std::string_view(name).substr(0, std::min<std::size_t>(split, name.size()));
  std::string_view file = std::string_view(name).substr(dir.size());
  bool found = dos::FindFile(dir, file);
  bool plain = !file.empty() && file[0] != '.' && file.find('\0') == std::string_view::npos &&
               std::find_if(file.begin(), file.end(), IsSeparator) == file.end();
  if (found && !plain) __builtin_trap();
  if (found != dos::FindFile(dir, file)) __builtin_trap();
  // FindFile agrees with the name resolved whole, in the tree.
  int dirErr = -1;
  std::string dirPath = dos::ResolveName(dir, dirErr);
  if (plain && dirErr == 0 && site.Inside(dirPath)) {
    std::string whole(dir);
    if (!whole.empty() && !IsSeparator(whole.back())) whole += '\\';
    whole += file;
    int wholeErr = -1;
    std::string wholePath = dos::ResolveName(whole, wholeErr);
    bool regular = wholeErr == 0 && RegularFile(wholePath);
    if (found != regular) __builtin_trap();
  }
  return 0;
}
