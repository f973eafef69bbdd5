// The BBS record layouts: fields read only within their room.
#include <gtest/gtest.h>

#include <cstring>

#include "bbs/bbsfiles.h"
#include "bbs/records.h"
#include "bbsfixture.h"
#include "config/config.h"

namespace {

// Fills a record with a distinct byte per offset, sets one length byte to
// 255, and returns the text read for the field.
template <typename Record, typename Field>
std::string ReadWithLength(Field Record::*field) {
  Record record;
  auto* bytes = reinterpret_cast<uint8_t*>(&record);
  // Each byte encodes its offset modulo 26, so the text read back shows where it started. The
  // length byte is set after this fill, which would otherwise overwrite it.
  for (std::size_t i = 0; i < sizeof record; ++i) bytes[i] = static_cast<uint8_t>('A' + i % 26);
  (record.*field).len = 255;
  return (record.*field).str();
}

TEST(Records, TextFieldsAreClampedToTheirRoom) {
  struct Case {
    const char* field;
    std::string text;
    // The offset is that of the field's length byte, so its text starts one byte later: FileDate
    // has its length at 120 and its first character at 121, and 121 % 26 = 17 gives 'R'. DataPath
    // has room for 255, so there the length is just at the limit.
    std::size_t offset, room;
  } cases[] = {
      {"FileName", ReadWithLength(&FileRecord::FileName), 0, 12},
      {"Description", ReadWithLength(&FileRecord::Description), 13, 65},
      {"FileDate", ReadWithLength(&FileRecord::FileDate), 120, 8},
      {"AreaName", ReadWithLength(&AreaRecord::AreaName), 0, 40},
      {"DirName", ReadWithLength(&AreaRecord::DirName), 41, 12},
      {"DownloadPath", ReadWithLength(&AreaRecord::DownloadPath), 54, 172},
      {"DataPath", ReadWithLength(&StatusRecord::DataPath), 0, 255},
  };
  for (const Case& c : cases) {
    // Fatal on a mismatch, because the loop below indexes the text up to the room.
    ASSERT_EQ(c.text.size(), c.room) << c.field;
    for (std::size_t i = 0; i < c.room; ++i)
      ASSERT_EQ(c.text[i], static_cast<char>('A' + (c.offset + 1 + i) % 26)) << c.field << i;
  }
}

TEST(Records, SizesAndValidation) {
  FileRecord f{};
  const struct {
    uint16_t blocks;
    uint32_t size;
  } sizes[] = {{0, 0}, {16, 2048}, {32768, 4194304}, {65535, 8388480}};
  // A block is 128 bytes: 16 * 128 = 2048. The largest count gives 8388480, which does not fit in
  // 16 bits.
  for (auto s : sizes) {
    f.Blocks.set(s.blocks);
    EXPECT_EQ(FileSize(f), s.size) << s.blocks;
  }
  const struct {
    uint8_t status;
    bool unvalidated;
  } statuses[] = {{0, false}, {1, true}, {3, false}, {129, false}};
  // Only the value 1 counts: 3 and 129 also have the lowest bit set and must give false.
  for (auto s : statuses) {
    f.FileStatus = s.status;
    EXPECT_EQ(Unvalidated(f), s.unvalidated) << int{s.status};
  }
}

TEST(BbsFiles, DataPathIsAPlainPrefix) {
  fixture::TempDir dir;
  fixture::ChangeDir cd(dir.path());
  fixture::BbsContent bbs;
  bbs.dataPath = "data\\";
  bbs.hostDataDir = "data";
  fixture::AreaData area;
  area.dirName = "UTIL";
  // Three files against a fileCount of 2: the count expected from OpenDirFile below is the 2.
  area.files.resize(3);
  area.fileCount = 2;
  area.extraRecords = 1;
  bbs.areas = {area};
  fixture::BuildBbs(dir.path(), bbs);

  ShortString path;
  ASSERT_EQ(ReadDataPath(path), 0);
  EXPECT_EQ(path, "data\\");
  DataPath = path;
  dos::RecordFile areas(kAreaRecordSize);
  ASSERT_EQ(OpenAreaFile(DataPath, areas), 0);
  EXPECT_EQ(areas.Size(), 1);
  AreaRecord record{};
  ASSERT_EQ(areas.Read(&record), 0);
  dos::RecordFile dirFile(kDirRecordSize);
  uint16_t count = 0;
  ASSERT_EQ(OpenDirFile(DataPath, record, dirFile, count), 0);
  EXPECT_EQ(count, 2);

  DataPath = "data";  // no trailing separator: the names run together
  dos::RecordFile missing(kAreaRecordSize);
  // 2 is the DOS code for file not found; adding a separator to the prefix would make this open
  // succeed.
  EXPECT_EQ(OpenAreaFile(DataPath, missing), 2);
}

}  // namespace
