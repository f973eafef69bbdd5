// Writes a small demo BBS into a directory: the BBS home (status.dat and
// PELORIN.CFG) and a DOS drive C: below it with the data and download
// directories, in the mixed letter cases that BBSes kept from DOS days.
//
//   makedemo DIR     then: cd DIR && PELORIN_DRIVE_C=DIR/drive_c pelorin
#include <cstdio>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "bbsfixture.h"

using fixture::AreaData;
using fixture::FileData;

// A file of the demo, age days old.
static FileData File(const std::string& name, const std::string& description, uint16_t blocks,
                     int age, uint8_t status = 0, bool present = true) {
  return fixture::ListedFile(name, description, blocks, fixture::DaysAgo(age), status, present);
}

static AreaData Area(const std::string& name, const std::string& dirName,
                     const std::string& downloadPath, const std::string& hostDir, uint16_t number,
                     std::vector<FileData> files) {
  AreaData area;
  area.name = name;
  area.dirName = dirName;
  area.downloadPath = downloadPath;
  area.hostDownloadDir = hostDir;
  area.number = number;
  area.files = std::move(files);
  return area;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: makedemo DIR\n");
    return 1;
  }
  std::string root = argv[1];
  fixture::BbsContent bbs;
  bbs.dataPath = "C:\\BBS\\DATA\\";
  bbs.hostDataDir = "drive_c/bbs/data";

  AreaData util =
      Area("Utilities", "UTIL", "C:\\FILES\\UTIL\\", "drive_c/files/util", 1,
           {File("PKTOOL  .ZIP", "Packet tool for mail networks", 412, 3),
            File("DISKMAP .ZIP", "Shows what fills your disk", 96, 45),
            File("CLOCKFIX.ZIP", "Sets the clock from a time server", 28, 400),
            File("OLDSTUFF.ZIP", "Left out: its download copy is gone", 50, 10, 0, false),
            File("NEWUP   .ZIP", "Left out: not yet validated", 70, 1, 1)});
  util.files[1].hostName = "diskmap.zip";  // the file kept a lower-case name on disk
  AreaData games = Area("Games and Fun", "GAMES", "C:\\FILES\\GAMES\\", "drive_c/files/games", 2,
                        {File("CHESS   .ZIP", "A chess game with eight levels", 1020, 12),
                         File("TREK    .ZIP", "Space trading game for one player", 2330, 800),
                         File("TETRA   .ZIP", "Falling blocks", 64, 0)});
  AreaData docs = Area("Text files", "Docs", "c:/files/docs/", "drive_c/files/docs", 5,
                       {File("RULES.TXT", "House rules of this board", 12, 200),
                        File("FAQ.TXT", "Questions callers ask", 30, 20)});
  docs.hostDirFile = "docs.dir";  // the .dir file kept a lower-case name on disk
  AreaData sysop = Area("Sysop only (not selected)", "PRIVATE", "C:\\FILES\\PRIVATE\\",
                        "drive_c/files/private", 9, {File("SECRET.ZIP", "Not in any list", 10, 2)});

  bbs.areas = {util, games, docs, sysop};
  fixture::BuildBbs(root, bbs);

  ConfigRecord config = fixture::DefaultConfig();
  config.AreaFlags[1] = config.AreaFlags[2] = config.AreaFlags[5] = 1;
  config.ArchiveCmd.assign("zip -jq %1 %2");
  fixture::WriteFile(root + "/PELORIN.CFG", fixture::ConfigBytes(config));
  fixture::WriteFile(root + "/Master.Hdr",
                     "Welcome to the Pelorin demo BBS!\r\nAll our files, area by area:\r\n");
  return 0;
}
