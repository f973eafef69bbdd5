// A whole batch run (-M -N, no terminal) on a BBS written from the input:
// the configuration record, uploads.dat, up to four .dir files and which of
// their files are in the download directories. However the run ends, it
// changes no file of the BBS and leaves nothing but the lists behind.
//
// Input: a byte of flags (bit 0: no status.dat, 1: a status.dat cut short,
// 2: no configuration file, 3: no uploads.dat, 4: uploads.dat and 5: the .dir
// files left as they are, not padded to whole records, 6: the configuration
// left as it is, not padded with the defaults); a byte choosing the list
// names (bits 0..2), the header names (3..5) and the options (6..7); a byte
// choosing the data path; the configuration record, the Master and Recent
// header texts and uploads.dat as pieces; the number of .dir files (0..4),
// and for each its bytes as a piece and a word whose bit j puts the file of
// record j + 1 into the area's download directory.
//
// The list names come from a table of names that are no file of the BBS,
// and the archiver command is always empty: no list replaces a BBS file and
// nothing is run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bbsfixture.h"
#include "config/config.h"
#include "driver/driver.h"
#include "fuzz.h"
#include "platform/dos/dosfile.h"
#include "platform/pc/headless.h"

namespace {

const char* const kDataPaths[] = {"DATA\\",     "data/", "C:\\DATA\\", "",
                                  "D:\\DATA\\", "DATA",  ".\\DATA\\",  "\\nowhere\\"};

struct Pair {
  const char* master;
  const char* recent;
};
const Pair kListNames[] = {
    {"Pelorin.Lst", "Pelorin.New"},       {"OUT\\Master.Lst", "out/recent.lst"},
    {"C:\\OUT\\M.LST", "C:\\OUT\\N.LST"}, {"pelorin.lst", "PELORIN.LST"},
    {"NOWHERE\\M.LST", "Pelorin.New"},    {"OUT", "Pelorin.New"},
    {"Q:\\M.LST", "Pelorin.New"},         {"Pelorin.Lst", "OUT\\"},
};
const Pair kHeaderNames[] = {
    {"", ""},
    {"Master.Hdr", "New.Hdr"},
    {"MASTER.HDR", "missing.hdr"},
    {"status.dat", "DATA\\uploads.dat"},
    {"OUT", "DATA"},
    {"New.Hdr", ""},
    {"Master.Hdr", "Master.Hdr"},
    {"C:\\New.Hdr", "c:/master.hdr"},
};
const std::vector<std::string> kParams[] = {{"-M", "-N"}, {"-M"}, {"-N"}, {"/n", "xm"}};

struct Site {
  fixture::TempDir root;
  std::string defaults = fixture::ConfigBytes(fixture::DefaultConfig());
  Site() {
    ::setenv("PELORIN_DRIVE_C", root.path().c_str(), 1);
    ::unsetenv("PELORIN_DRIVE_D");
    ::unsetenv("PELORIN_DRIVE_Q");
  }
};

std::string Padded(std::string bytes, std::size_t recordSize) {
  if (bytes.size() % recordSize != 0)
    bytes.resize(bytes.size() + recordSize - bytes.size() % recordSize,
                 static_cast<char>(fixture::kGarbage));
  return bytes;
}

// The download copy of a file record's FileName, as the fixture names it:
// without its blanks; none for a name that the host cannot hold.
std::string DownloadCopyName(const std::string& record) {
  const auto* file = reinterpret_cast<const FileRecord*>(record.data());
  std::string name;
  for (char c : file->FileName.view())
    if (c != ' ') name += c;
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of(std::string("/\0", 2)) != std::string::npos)
    return {};
  return name;
}

// A list name's file, relative to the root.
std::string ListFile(const std::string& root, const char* name) {
  int err = 0;
  std::string path = dos::ResolveName(name, err);
  if (path.compare(0, root.size() + 1, root + "/") == 0) path.erase(0, root.size() + 1);
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static Site site;
  fuzz::Input in(data, size);
  uint8_t flags = in.Byte();
  uint8_t names = in.Byte();
  const char* dataPath = kDataPaths[in.Byte() % std::size(kDataPaths)];
  const Pair& lists = kListNames[names & 7];
  const Pair& headers = kHeaderNames[(names >> 3) & 7];

  const std::string& root = site.root.path();
  fuzz::ClearDir(root);
  fixture::MakeDirs(root + "/DATA");
  fixture::MakeDirs(root + "/OUT");
  if (!(flags & 0x01)) {
    std::string status = fixture::StatusBytes(dataPath);
    if (flags & 0x02) status.resize(300);
    fixture::WriteFile(root + "/status.dat", status);
  }
  std::string config = in.Piece();
  if (!(flags & 0x40) && config.size() < kConfigRecordSize)
    config += site.defaults.substr(config.size());
  if (config.size() >= kConfigRecordSize) {
    auto* record = reinterpret_cast<ConfigRecord*>(config.data());
    record->MasterFile.assign(lists.master);
    record->RecentFile.assign(lists.recent);
    record->MasterHeader.assign(headers.master);
    record->RecentHeader.assign(headers.recent);
    record->ArchiveCmd.assign("");
  }
  if (!(flags & 0x04)) fixture::WriteFile(root + "/PELORIN.CFG", config);
  fixture::WriteFile(root + "/Master.Hdr", in.Piece());
  fixture::WriteFile(root + "/New.Hdr", in.Piece());
  std::string uploads = in.Piece();
  if (!(flags & 0x10)) uploads = Padded(uploads, kAreaRecordSize);
  if (!(flags & 0x08)) fixture::WriteFile(root + "/DATA/uploads.dat", uploads);
  int dirs = in.Byte() % 5;
  for (int i = 0; i < dirs; ++i) {
    std::string area = "AREA" + std::to_string(i);
    std::string dir = in.Piece();
    if (!(flags & 0x20)) dir = Padded(dir, kDirRecordSize);
    fixture::WriteFile(root + "/DATA/" + area + ".dir", dir);
    fixture::MakeDirs(root + "/FILES/" + area);
    uint16_t present = in.Word();
    for (int j = 0; j < 16; ++j) {
      std::size_t at = (j + 1) * kDirRecordSize;
      if (!(present >> j & 1) || at + kDirRecordSize > dir.size()) continue;
      std::string name = DownloadCopyName(dir.substr(at, kDirRecordSize));
      if (!name.empty()) fixture::WriteFile(root + "/FILES/" + area + "/" + name, "x");
    }
  }

  fuzz::Tree before = fuzz::ReadTree(root);
  fixture::ChangeDir cd(root);
  std::string masterFile = ListFile(root, lists.master);
  std::string recentFile = ListFile(root, lists.recent);
  platform::HeadlessHost host(false);
  platform::SetHost(&host);
  int status = RunProgram(kParams[names >> 6]);
  platform::SetHost(nullptr);
  if (status < 0 || status > 255) __builtin_trap();

  fuzz::Tree after = fuzz::ReadTree(root);
  for (const auto& [path, bytes] : before) {
    auto now = after.find(path);
    if (now == after.end() || now->second != bytes) __builtin_trap();
  }
  // New files: the lists, and the run lock's file beside the Master list.
  for (const auto& [path, bytes] : after)
    if (!before.count(path) && path != masterFile && path != recentFile &&
        !fuzz::IsRunLockFile(path))
      __builtin_trap();
  return 0;
}
