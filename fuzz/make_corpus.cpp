// Writes the seed corpus of the fuzz targets: a few small inputs each, made
// by the fixture builder, in <dir>/<target>/. The corpus in fuzz/corpus is
// written by this program (make_corpus fuzz/corpus).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bbsfixture.h"
#include "fuzz.h"
#include "platform/pc/keyboard.h"

namespace {

using fixture::AreaData;
using fixture::FileData;
using fuzz::Extended;
using fuzz::Named;
using fuzz::Output;
namespace scan = platform::scan;

// Root of the corpus tree, shared state that main fills in before it calls the first builder,
// because Seed puts it in front of each path.
std::string out;

// The target and the name together make the path, so a name must be used once per target or two
// seeds would claim the same file.
void Seed(const std::string& target, const std::string& name, const std::string& bytes) {
  fixture::WriteFile(out + "/" + target + "/" + name, bytes);
}

// Area i: DirName AREAi (or the given one), number 10 + i, a few files.
AreaData Area(int i, int files, const std::string& dirName = "") {
  AreaData area;
  area.name = "Area " + std::to_string(i);
  area.dirName = dirName.empty() ? "AREA" + std::to_string(i) : dirName;
  area.downloadPath = "FILES\\AREA" + std::to_string(i) + "\\";
  area.number = static_cast<uint16_t>(10 + i);
  for (int k = 0; k < files; ++k) {
    FileData file;
    file.name = "F" + std::to_string(i) + "_" + std::to_string(k) + ".ZIP";
    file.description = "File " + std::to_string(k) + " of area " + std::to_string(i);
    // Sizes grow by 37 blocks a file, starting at 1: files 0 to 3 get 1, 38, 75 and 112, so no
    // size is zero.
    file.blocks = static_cast<uint16_t>(1 + 37 * k);
    file.date = k % 2 ? "02/20/91" : "12/24/90";
    // Only the third file has status 1, so an area needs at least three files to contain one.
    file.status = k == 2 ? 1 : 0;
    area.files.push_back(file);
  }
  return area;
}

// Takes area numbers, not positions: Area(i) is numbered 10 + i, so {10, 12} selects Area(0) and
// Area(2). Flags not listed keep their default.
ConfigRecord Selecting(std::initializer_list<int> numbers) {
  ConfigRecord config = fixture::DefaultConfig();
  for (int n : numbers) config.AreaFlags[n] = 1;
  return config;
}

void Records() {
  // The first two directory names differ only in case, and the third area has no files.
  std::vector<AreaData> areas = {Area(0, 3, "AREA"), Area(1, 1, "area"), Area(2, 0, "NONE")};
  std::string uploads;
  for (const AreaData& a : areas) uploads += fixture::AreaBytes(a);
  std::string config = fixture::ConfigBytes(Selecting({10, 12}));
  Seed("records", "whole",
       Output()
           .Byte(0)
           .Piece(fixture::StatusBytes("DATA\\"))
           .Piece(uploads)
           .Piece(fixture::DirBytes(areas[0]))
           .Rest(config)
           .bytes);
  // Short pieces, padded to whole records.
  AreaData counted = Area(0, 2, "AREA");
  // The count is set apart from the two files made. Only the directory bytes below come from this
  // area; the area record is built from areas[0].
  counted.fileCount = 40;
  // The literal is split after \x05 because D and A are hex digits and would otherwise be read as
  // part of the escape. The explicit length 6 is that byte plus the five characters of the path.
  Seed("records", "padded",
       Output()
           .Byte(0xF0)
           .Piece(std::string("\x05"
                              "DATA\\",
                              6))
           .Piece(fixture::AreaBytes(areas[0]).substr(0, 60))
           .Piece(fixture::DirBytes(counted))
           .Rest(config.substr(0, 1100))
           .bytes);
  Seed("records", "noconfig",
       Output()
           .Byte(0x08)
           .Piece(fixture::StatusBytes("data/"))
           .Piece(uploads)
           .Piece(fixture::DirBytes(areas[0]).substr(0, 300))
           .bytes);
  Seed("records", "nostatus", Output().Byte(0x01).bytes);
  // The cuts are made before Piece writes its length word, so each field is framed correctly and
  // only its content is short. The fields left off at the end read as empty.
  Seed("records", "cut",
       Output()
           .Byte(0)
           .Piece(fixture::StatusBytes("DATA\\").substr(0, 2000))
           .Piece(uploads.substr(0, 300))
           .bytes);
}

void DosNames() {
  const struct {
    uint8_t flags, split;
    const char* name;
  } names[] = {
      {0, 12, "C:\\BBS\\DATA\\uploads.dat"},
      {1, 15, "c:/files/UTIL/PKTOOL.ZIP"},
      {2, 4, "sub\\x"},
      {6, 8, "..\\home\\status.dat"},
      {0, 8, "D:\\util\\Pktool.zip"},
      {0, 0, "Q:\\x"},
      {0, 2, "C:mixed\\case.txt"},
      {10, 20, "C:\\files\\bbs\\DATA\\link.dir"},
      {0, 9, "\\\\C:\\Mixed\\two words.txt"},
      {0, 7, "C:\\BBS\\.\\..\\empty\\"},
  };
  // Seeds are numbered by position, so an entry inserted in the middle shifts the names of all
  // later ones.
  int i = 0;
  for (const auto& n : names)
    Seed("dosname", "name" + std::to_string(i++),
         Output().Byte(n.flags).Byte(n.split).Rest(n.name).bytes);
}

void KeyDecoder() {
  const char* narrow[] = {"abc\r",    "\x1b[A\x1b[1;5C", "\x1bOP\x1b[[E", "\x1b[15~\x1b[3~",
                          "\x1b\x1b", "\x1bx\x1b",       "\x1b[",         "\x03\x7f\t"};
  int i = 0;
  for (const char* s : narrow) {
    // The index's parity becomes flag bit 0, so odd entries have their first decoding marked
    // complete, while an even one such as the lone Esc [ is tried as input that may continue.
    Seed("keydecode", "narrow" + std::to_string(i), Output().Byte(i % 2).Rest(s).bytes);
    ++i;
  }
  // Wide characters: "é", Esc "[", "░", "€".
  Output wide;
  wide.Byte(2);
  // Three bytes a character, low word first, as flag bit 1 demands: 2591h is written 91 25 00. The
  // zero top byte must stay, or the next characters would be read out of step.
  for (uint32_t c : {0xE9u, 0x1Bu, 0x5Bu, 0x2591u, 0x20ACu, 0x1Bu, 0xDFu})
    wide.Word(static_cast<uint16_t>(c)).Byte(static_cast<uint8_t>(c >> 16));
  Seed("keydecode", "wide", wide.bytes);
}

// Joins raw script bytes without a length, so the result has to come last in a seed.
std::string Keys(std::initializer_list<std::string> parts) {
  std::string keys;
  for (const std::string& p : parts) keys += p;
  return keys;
}

void SetupKeys() {
  // The Enter byte is zero, so these strings are built by count; a string made from a C literal
  // would end before it.
  const std::string enter(1, Named(fuzz::kEnterByte)), esc(1, Named(fuzz::kEscByte));
  const std::string left(1, Extended(scan::kLeft)), home(1, Extended(scan::kHome)),
      ins(1, Extended(scan::kIns)), del(1, Extended(scan::kDel)), down(1, Extended(scan::kDown)),
      back(1, Named(fuzz::kBackspaceByte));
  // The editor: mode, column, row, width, colours, text, keys.
  Seed("setup", "word",
       Output().Byte(0).Byte(20).Byte(5).Byte(12).Byte(7).Byte(0).Piece("Master.Hdr").bytes +
           Keys({left, left, "x", home, del, enter}));
  // The text has 12 characters against a width byte of 10.
  Seed("setup", "text",
       Output().Byte(1).Byte(71).Byte(25).Byte(10).Byte(14).Byte(1).Piece("zip -q %1 %2").bytes +
           Keys({"ab c", ins, "de", back, esc, "fg", enter}));
  Seed("setup", "digits",
       Output().Byte(2).Byte(0).Byte(30).Byte(200).Byte(7).Byte(0).Piece("30").bytes +
           Keys({"4 5x", esc, esc}));
  // The program: Areas selection toggling areas, Config settings editing
  // Days recent and a name, the Master list, then save.
  Seed("setup", "areas", Output().Byte(3).bytes + Keys({"a", enter, " ", "1 2", enter, esc, "qy"}));
  Seed("setup", "config",
       Output().Byte(3).bytes + Keys({"c", enter, "45", enter, down, down, enter, "new.lst", enter,
                                      esc, "lm", esc, "q", enter}));
  Seed("setup", "pages",
       Output().Byte(7).bytes + Keys({"a", enter, enter, enter, esc, "i ", "qn"}));
}

void Batch() {
  // The batch target stores the i-th directory piece as AREAi.dir and its downloads under
  // FILES/AREAi, so the areas must stand in order from 0 and keep their default names.
  std::vector<AreaData> areas = {Area(0, 4), Area(1, 2), Area(2, 1)};
  ConfigRecord config = Selecting({10, 11, 12});
  config.DaysRecent.set(60);
  config.ShowOffline = 1;
  config.ShowUnval = 1;
  // Writes the fields in the exact order the batch target reads them; a change to one side needs
  // the same change to the other.
  auto Run = [](uint8_t flags, uint8_t names, uint8_t dataPath, const ConfigRecord& c,
                const std::vector<AreaData>& areas) {
    Output o;
    o.Byte(flags).Byte(names).Byte(dataPath);
    o.Piece(fixture::ConfigBytes(c)).Piece("Master list\r\nof the BBS\r\n").Piece("New\r\n");
    std::string uploads;
    for (const AreaData& a : areas) uploads += fixture::AreaBytes(a);
    // The target takes this count modulo 5, so a seed can hold at most four areas.
    o.Piece(uploads).Byte(static_cast<uint8_t>(areas.size()));
    // 000Bh has bits 0, 1 and 3 set, so records 1, 2 and 4 get a download file and record 3 does
    // not. Bits beyond the end of a shorter directory are skipped by the target.
    for (const AreaData& a : areas) o.Piece(fixture::DirBytes(a)).Word(0x000B);
    return o.bytes;
  };
  Seed("batch", "both", Run(0, 0x08, 0, config, areas));
  // The names byte is 3Ah: list pair 2, header pair 7 and parameter set 0 (-M -N). With data path
  // 2, all of these names carry a drive C: prefix.
  Seed("batch", "drive", Run(0, 0x02 | 0x38, 2, fixture::DefaultConfig(), {areas[0], areas[1]}));
  ConfigRecord narrow = Selecting({11});
  narrow.BoxBorder = 3;
  narrow.DaysRecent.set(0);
  // 81h picks list pair 1, no headers and -N alone; flag 20h leaves the directory bytes unpadded.
  Seed("batch", "recent", Run(0x20, 0x80 | 0x01, 1, narrow, {areas[0], areas[1]}));
  std::vector<AreaData> damaged = areas;
  damaged[1].fileCount = 5;  // more counted than there are
  Seed("batch", "damaged", Run(0, 0x40, 0, config, damaged));
  Seed("batch", "nostatus", Run(0x01, 0, 0, config, {areas[0]}));
  // Flag 04h keeps the configuration file from being written, but its piece is still in the seed
  // so that the later fields stay in place.
  Seed("batch", "noconfig", Run(0x04, 0x40, 0, config, {}));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_corpus DIR\n");
    return 2;
  }
  out = argv[1];
  Records();
  DosNames();
  KeyDecoder();
  SetupKeys();
  Batch();
  return 0;
}
