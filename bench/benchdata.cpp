// Writes a large synthetic BBS for the benchmark:
//   benchdata <root> <areas> <files per area> [present=K] [home=N] [own-dirs]
// Data files in <root>/DATA, download directories in <root>/FILES (every
// fourth area shares its neighbour's directory, or each area has its own with
// own-dirs), every K-th file present (default 5), all areas selected in
// <root>/PELORIN.CFG. With home=N, area N downloads from the BBS home itself,
// where the lists are written. Built area by area with the fixture builder,
// so memory stays small.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bbsfixture.h"
#include "platform/sys/clock.h"

namespace {

struct Options {
  int present = 5;
  int home = -1;
  bool ownDirs = false;
};

std::string FileDate(int daysOld) {
  // Days are counted back from the system date, month by month of 30 days;
  // an exact calendar does not matter for the benchmark.
  platform::Date t = dos::SystemDate();
  int serial = t.year * 360 + (t.month - 1) * 30 + (t.day - 1) - daysOld;
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", serial % 360 / 30 + 1, serial % 30 + 1,
                serial / 360 % 100);
  return text;
}

fixture::AreaData MakeArea(int index, int files, const Options& options) {
  fixture::AreaData area;
  char text[96];
  std::snprintf(text, sizeof text, "Area %d: programs, texts and pictures", index);
  area.name = text;
  std::snprintf(text, sizeof text, "A%04d", index);
  area.dirName = text;
  int dir = options.ownDirs ? index : index * 3 / 4;
  std::snprintf(text, sizeof text, "FILES\\D%04d\\", dir);
  area.downloadPath = text;
  std::snprintf(text, sizeof text, "FILES/D%04d", dir);
  area.hostDownloadDir = text;
  if (index == options.home) {
    area.downloadPath = ".\\";
    area.hostDownloadDir = ".";
  }
  area.number = static_cast<uint16_t>(index % kMaxAreas);
  area.files.reserve(files);
  for (int k = 0; k < files; ++k) {
    int serial = index * files + k;
    fixture::FileData file;
    std::snprintf(text, sizeof text, "F%07d.ZIP", serial);
    file.name = text;
    std::snprintf(text, sizeof text, "File %d of area %d, a program or a text for callers", k,
                  index);
    file.description = text;
    file.blocks = static_cast<uint16_t>(serial * 37 % 4000 + 1);
    file.date = FileDate(serial % 700);
    file.status = serial % 20 == 7 ? 1 : 0;
    file.present = serial % options.present == 0;
    area.files.push_back(file);
  }
  return area;
}

void CreateEmpty(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
  ::close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: benchdata <root> <areas> <files per area> [present=K] [home=N] "
                 "[own-dirs]\n");
    return 2;
  }
  std::string root = argv[1];
  int areas = std::atoi(argv[2]), files = std::atoi(argv[3]);
  Options options;
  for (int i = 4; i < argc; ++i) {
    if (std::strncmp(argv[i], "present=", 8) == 0)
      options.present = std::max(1, std::atoi(argv[i] + 8));
    else if (std::strncmp(argv[i], "home=", 5) == 0)
      options.home = std::atoi(argv[i] + 5);
    else if (std::strcmp(argv[i], "own-dirs") == 0)
      options.ownDirs = true;
  }
  fixture::WriteFile(root + "/status.dat", fixture::StatusBytes("DATA\\"));
  ConfigRecord config = fixture::DefaultConfig();
  config.MasterHeader.assign("");
  config.RecentHeader.assign("");
  config.ShowOffline = 1;
  std::string areaFile;
  for (int i = 0; i < areas; ++i) {
    fixture::AreaData area = MakeArea(i, files, options);
    config.AreaFlags[area.number] = 1;
    areaFile += fixture::AreaBytes(area);
    fixture::WriteFile(root + "/DATA/" + area.dirName + ".dir", fixture::DirBytes(area));
    std::string download = root + "/" + area.hostDownloadDir + "/";
    fixture::MakeDirs(download);
    for (const fixture::FileData& file : area.files)
      if (file.present) CreateEmpty(download + file.name);
  }
  fixture::WriteFile(root + "/DATA/uploads.dat", areaFile);
  fixture::WriteFile(root + "/PELORIN.CFG", fixture::ConfigBytes(config));
  return 0;
}
