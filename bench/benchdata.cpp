// Writes a large synthetic BBS for the benchmark:
//   benchdata <root> <areas> <files per area>
// Data files in <root>/DATA, download directories in <root>/FILES (every
// fourth area shares its neighbour's directory), a fifth of the files
// present, all areas selected in <root>/PELORIN.CFG. Built area by area with
// the fixture builder, so memory stays small.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bbsfixture.h"
#include "platform/dossys.h"

namespace {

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

fixture::AreaSpec MakeArea(int index, int files) {
  fixture::AreaSpec area;
  char text[96];
  std::snprintf(text, sizeof text, "Area %d: programs, texts and pictures", index);
  area.name = text;
  std::snprintf(text, sizeof text, "A%04d", index);
  area.dirName = text;
  int dir = index * 3 / 4;
  std::snprintf(text, sizeof text, "FILES\\D%04d\\", dir);
  area.downloadPath = text;
  std::snprintf(text, sizeof text, "FILES/D%04d", dir);
  area.hostDownloadDir = text;
  area.number = static_cast<uint16_t>(index % kMaxAreas);
  area.files.reserve(files);
  for (int k = 0; k < files; ++k) {
    int serial = index * files + k;
    fixture::FileSpec file;
    std::snprintf(text, sizeof text, "F%07d.ZIP", serial);
    file.name = text;
    std::snprintf(text, sizeof text, "File %d of area %d, a program or a text for callers", k,
                  index);
    file.description = text;
    file.blocks = static_cast<uint16_t>(serial * 37 % 4000 + 1);
    file.date = FileDate(serial % 700);
    file.status = serial % 20 == 7 ? 1 : 0;
    file.present = serial % 5 == 0;
    area.files.push_back(file);
  }
  return area;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: benchdata <root> <areas> <files per area>\n");
    return 2;
  }
  std::string root = argv[1];
  int areas = std::atoi(argv[2]), files = std::atoi(argv[3]);
  fixture::WriteFile(root + "/status.dat", fixture::StatusBytes("DATA\\"));
  ConfigRecord config = fixture::DefaultConfig();
  config.MasterHeader.assign("");
  config.RecentHeader.assign("");
  config.ShowOffline = 1;
  std::string areaFile;
  for (int i = 0; i < areas; ++i) {
    fixture::AreaSpec area = MakeArea(i, files);
    config.AreaFlags[area.number] = 1;
    areaFile += fixture::AreaBytes(area);
    fixture::WriteFile(root + "/DATA/" + area.dirName + ".dir", fixture::DirBytes(area));
    std::string download = root + "/" + area.hostDownloadDir + "/";
    fixture::MakeDirs(download);
    for (const fixture::FileSpec& file : area.files)
      if (file.present) fixture::WriteFile(download + file.name, "");
  }
  fixture::WriteFile(root + "/DATA/uploads.dat", areaFile);
  fixture::WriteFile(root + "/PELORIN.CFG", fixture::ConfigBytes(config));
  return 0;
}
