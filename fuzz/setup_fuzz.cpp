// Key scripts for the field editor and for the whole interactive program on
// the headless host. The editor's text changes only on Enter and then fits
// the field, and the editor writes on no other row; a run of the setup
// screens ends in order, and a configuration file that it saved is one
// whole record.
//
// Input: a mode byte. Modes 0..2 (bits 0..1) edit a field with EditWord,
// EditText or EditDigits: then column, row, width, foreground and background
// bytes and the text as a piece. Mode 3 runs the program on a BBS of 3 areas,
// or of 25 with bit 2. The rest is the key script (fuzz.h).
//
// The runs use the configuration file CFG/PELORIN.CFG (-C) and keys that type
// no '/', '\' or ':', so that the file names typed into the setup name files
// of the BBS's directory and no list can be written over the configuration
// or outside the BBS. The archiver runs as /bin/true (COMSPEC).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bbsfixture.h"
#include "config/config.h"
#include "driver/driver.h"
#include "editor/editor.h"
#include "fuzz.h"
#include "platform/dos/errors.h"
#include "platform/pc/console.h"
#include "platform/pc/headless.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/video.h"
#include "program.h"
#include "screen/writer.h"

namespace {

const char kConfigName[] = "CFG/PELORIN.CFG";

// A BBS of a few areas (area i: "Area i", AREAi, number 10 + i, one file
// present), the even areas selected, no header files and no archiver.
struct Bbs {
  fixture::TempDir root;
  fuzz::Tree files;

  explicit Bbs(int areaCount) {
    fixture::BbsContent bbs;
    bbs.dataPath = "DATA\\";
    bbs.hostDataDir = "DATA";
    ConfigRecord config = fixture::DefaultConfig();
    config.MasterHeader.assign("");
    config.RecentHeader.assign("");
    for (int i = 0; i < areaCount; ++i) {
      fixture::AreaData area = fixture::NumberedArea(i);
      if (i % 2 == 0) config.AreaFlags[area.number] = 1;
      bbs.areas.push_back(area);
    }
    fixture::BuildBbs(root.path(), bbs);
    fixture::WriteFile(root / kConfigName, fixture::ConfigBytes(config));
    files = fuzz::ReadTree(root.path());
  }

  // Puts the BBS back as it was made, and tells whether the run left a
  // temporary file behind.
  bool Restore() {
    bool leftOver = false;
    fuzz::Tree now = fuzz::ReadTree(root.path());
    for (const auto& [path, bytes] : now) {
      auto made = files.find(path);
      if (made == files.end()) {
        leftOver |= fuzz::Hidden(path) && !fuzz::IsRunLockFile(path);
        std::remove((root / path).c_str());
      } else if (made->second != bytes) {
        fixture::WriteFile(root / path, made->second);
      }
    }
    for (const auto& [path, bytes] : files)
      if (!now.count(path)) fixture::WriteFile(root / path, bytes);
    return leftOver;
  }
};

bool TypesAPathCharacter(uint16_t word) {
  char c = static_cast<char>(word & 0xFF);
  return c == '/' || c == '\\' || c == ':';
}

void Edit(fuzz::Input& in, uint8_t mode) {
  using EditFn = void (*)(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t, ShortString&, uint16_t&);
  static const EditFn kEdits[] = {EditWord, EditText, EditDigits};
  uint8_t column = in.Byte(), row = in.Byte(), width = in.Byte();
  uint8_t foreground = in.Byte(), background = in.Byte();
  ShortString given = Cut(in.Piece());
  platform::HeadlessHost host;
  std::vector<uint16_t> keys = fuzz::KeyWords(in);
  host.keys.assign(keys.begin(), keys.end());
  platform::SetHost(&host);
  fixture::ResetPage();

  ShortString text = given;
  uint16_t result = 7;
  bool ended = false;
  try {
    kEdits[mode % 3](column, row, width, foreground, background, text, result);
  } catch (const ProgramEnd&) {
    ended = true;  // the script ran out in the field
  }
  platform::SetHost(nullptr);
  if (ended || result == 1) {
    if (text != given) __builtin_trap();
  } else if (result == 0) {
    if (text.size() > std::min<std::size_t>(width, platform::kColumns)) __builtin_trap();
  } else {
    __builtin_trap();
  }
  int fieldRow = row < 1 || row > platform::kRows ? 1 : row;
  for (int r = 1; r <= platform::kRows; ++r) {
    if (r == fieldRow) continue;
    for (int c = 1; c <= platform::kColumns; ++c)
      if (platform::CellChar(c, r) != 0 || platform::CellAttr(c, r) != 0) __builtin_trap();
  }
}

void RunSetup(fuzz::Input& in, Bbs& bbs) {
  platform::HeadlessHost host;
  for (uint16_t word : fuzz::KeyWords(in))
    if (!TypesAPathCharacter(word)) host.keys.push_back(word);
  {
    fixture::ChangeDir cd(bbs.root.path());
    platform::SetHost(&host);
    // Any exit status may be right: a list named like a directory ends the
    // run with error 5, say.
    int status = RunProgram({std::string("-C") + kConfigName});
    platform::SetHost(nullptr);
    if (status < 0 || status > 255) __builtin_trap();
  }
  std::string saved = fixture::ReadFile(bbs.root / kConfigName);
  if (saved.size() != kConfigRecordSize) __builtin_trap();
  if (bbs.Restore()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static bool once = [] {
    ::setenv("COMSPEC", "/bin/true", 1);
    return true;
  }();
  static Bbs small(3), large(25);
  (void)once;
  fuzz::Input in(data, size);
  uint8_t mode = in.Byte();
  if ((mode & 3) != 3)
    Edit(in, mode & 3);
  else
    RunSetup(in, mode & 4 ? large : small);
  return 0;
}
