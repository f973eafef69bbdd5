// The readers of the BBS's records and the configuration load, on files of
// any content: status.dat, uploads.dat, one .dir file and PELORIN.CFG come
// from the input, then LoadSetup() fills the area table and every area's .dir
// file is read the way a list run reads it.
//
// Input: a byte of flags, then status.dat, uploads.dat and DATA/AREA.DIR as
// pieces; the rest is PELORIN.CFG. Flag bits 0..3 leave the file (in that
// order) out; bits 4..7 pad it with zero bytes to whole records, so that
// short inputs reach the records too.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "bbs/bbsfiles.h"
#include "bbsfixture.h"
#include "config/config.h"
#include "fuzz.h"
#include "platform/dos/errors.h"
#include "platform/pc/headless.h"
#include "run/run.h"

namespace {

struct Site {
  fixture::TempDir root;
  platform::HeadlessHost host{false};
  Site() {
    fixture::MakeDirs(root / "DATA");
    platform::SetHost(&host);
  }
};

void Place(const std::string& path, std::string bytes, bool leftOut, bool pad,
           std::size_t recordSize) {
  std::remove(path.c_str());
  if (leftOut) return;
  if (pad && bytes.size() % recordSize != 0)
    bytes.resize(bytes.size() + recordSize - bytes.size() % recordSize, '\0');
  fixture::WriteFile(path, bytes);
}

volatile std::size_t sink;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static Site site;
  fuzz::Input in(data, size);
  uint8_t flags = in.Byte();
  fixture::ChangeDir cd(site.root.path());
  Place("status.dat", in.Piece(), flags & 0x01, flags & 0x10, kStatusRecordSize);
  Place("DATA/uploads.dat", in.Piece(), flags & 0x02, flags & 0x20, kAreaRecordSize);
  Place("DATA/AREA.DIR", in.Piece(), flags & 0x04, flags & 0x40, kDirRecordSize);
  Place("PELORIN.CFG", in.Rest(), flags & 0x08, flags & 0x80, kConfigRecordSize);

  ResetRunEnd();
  ConfigFileName = "PELORIN.CFG";
  NewConfig = false;
  try {
    LoadSetup();
  } catch (const ProgramEnd&) {
    ConfigFile.Close();
    return 0;  // no status.dat to read: the run ends here
  }
  ConfigFile.Close();
  if (LastArea < -1) __builtin_trap();
  for (int i = 0; i <= LastArea && i < kMaxAreas; ++i) {
    if (AreaTable[i].Name.size() > 40) __builtin_trap();
    if (AreaTable[i].Selected > 1) __builtin_trap();
  }

  dos::RecordFile areas(kAreaRecordSize);
  if (OpenAreaFile(DataPath, areas) != 0) return 0;
  std::size_t seen = 0;
  for (int i = 0; i < 8; ++i) {
    AreaRecord area;
    if (areas.Read(&area) != 0) break;
    dos::RecordFile dir(kDirRecordSize);
    uint16_t count = 0;
    if (OpenDirFile(DataPath, area, dir, count) != 0) continue;
    for (int k = 0; k < count && k < 64; ++k) {
      auto* file = static_cast<const FileRecord*>(dir.ReadInPlace());
      if (!file) break;
      if (FileSize(*file) > 8388480u) __builtin_trap();
      seen += file->FileName.view().size() + file->Description.view().size() +
              file->FileDate.view().size() + Unvalidated(*file);
    }
    FileRecord last;
    dir.ReadAt(count, &last);
    seen += static_cast<std::size_t>(dir.Size()) + dir.Eof();
  }
  sink = seen;
  return 0;
}
