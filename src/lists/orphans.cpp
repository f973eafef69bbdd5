#include "lists/orphans.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_set>

#include "bbs/bbsfiles.h"
#include "lists/fileline.h"
#include "lists/layout.h"
#include "lists/listoutput.h"
#include "lists/outputcheck.h"
#include "lists/ownoutputs.h"
#include "lists/webtext.h"
#include "platform/dos/cp437.h"
#include "platform/dos/dirlisting.h"
#include "platform/dos/dosfile.h"
#include "platform/dos/drives.h"
#include "platform/dos/errors.h"
#include "platform/sys/host.h"

namespace {

// The files this program writes besides the report: its lists, their
// archives and the web pages.
OwnOutputs OtherOutputs(const ListRequest& request) {
  return OwnOutputsOf(*request.config, request.web ? PagesOf(*request.web) : WebTargets{});
}

// A file of this program's, by the directory it lies in and its last part.
struct OwnFile {
  dos::FileIdentity dir;
  std::string_view name;
};

std::string Folded(std::string_view name) {
  std::string folded(name);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

// The names, folded, that the records of the area's .dir file find in the
// directory of its DownloadPath: as the search of the list joins them.
void AddClaimed(const ShortString& dataPath, const AreaRecord& area,
                std::unordered_set<std::string>& claimed) {
  ShortString directory = SearchedDirectory(area.DownloadPath.str());
  ForEachRecordName(dataPath, area, [&](const ShortString& full) {
    if (SearchedDirectory(full) == directory) claimed.insert(Folded(LastPart(full)));
  });
}

// One file of the report and the area it is told under.
struct Orphan {
  long area;
  dos::DiskFile file;
};

// The files of area i's directory that no record of the areas sharing it
// (dirs: each area's directory) names, own files left out.
std::vector<Orphan> OrphansOf(const ShortString& dataPath, long i,
                              const std::vector<AreaRecord>& areas,
                              const std::vector<dos::FileIdentity>& dirs,
                              const std::vector<OwnFile>& own) {
  std::unordered_set<std::string> claimed;
  for (std::size_t k = 0; k < areas.size(); ++k)
    if (k == static_cast<std::size_t>(i) || dos::SameFile(dirs[k], dirs[i]))
      AddClaimed(dataPath, areas[k], claimed);
  auto wanted = [&](std::string_view name) {
    if (claimed.count(Folded(name))) return false;
    for (const OwnFile& file : own)
      if (dos::SameFile(file.dir, dirs[i]) && dos::SameIgnoringCase(file.name, name)) return false;
    return true;
  };
  dos::DirectoryListing listing =
      dos::ListDirectory(SearchedDirectory(areas[i].DownloadPath.str()), wanted);
  std::sort(listing.files.begin(), listing.files.end(),
            [](const dos::DiskFile& a, const dos::DiskFile& b) { return a.name < b.name; });
  std::vector<Orphan> found;
  for (dos::DiskFile& file : listing.files) found.push_back({i, std::move(file)});
  return found;
}

// A host name as UTF-8 on one line: its valid UTF-8 as it is, other bytes
// and control characters as \xNN.
void AppendHostName(std::string& out, std::string_view name) {
  for (std::size_t at = 0; at < name.size();) {
    auto [c, length] = platform::DecodeUtf8(name, at);
    if (length == 0 || c < 0x20 || c == 0x7F) {
      static const char kHex[] = "0123456789ABCDEF";
      auto b = static_cast<uint8_t>(name[at]);
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
      ++at;
      continue;
    }
    out.append(name.substr(at, length));
    at += length;
  }
}

// "index<TAB>area name<TAB>": the area name from code page 437.
void AppendArea(std::string& out, long index, const AreaRecord& area) {
  out += std::to_string(index);
  out += '\t';
  for (char c : area.AreaName.view()) {
    if (c == '\t' || c == '\n' || c == '\r')
      out += ' ';
    else
      out += platform::Cp437ToUtf8(static_cast<uint8_t>(c));
  }
  out += '\t';
}

std::string ReportText(const ListRequest& request, const std::vector<AreaRecord>& areas,
                       const std::vector<Orphan>& found, const std::vector<long>& sharedWith) {
  std::string text;
  std::vector<uint64_t> counts(areas.size(), 0);
  for (const Orphan& o : found) {
    AppendArea(text, o.area, areas[o.area]);
    AppendHostName(text, o.file.name);
    char iso[10];
    PutIsoDate(iso, o.file.year, o.file.month, o.file.day);
    text += '\t' + std::to_string(o.file.size) + '\t' + std::string(iso, sizeof iso) + '\n';
    ++counts[o.area];
  }
  for (std::size_t i = 0; i < areas.size(); ++i) {
    if (!request.areas[i].Selected) continue;
    AppendArea(text, static_cast<long>(i), areas[i]);
    if (sharedWith[i] >= 0)
      text += "see area " + std::to_string(sharedWith[i]) + '\n';
    else
      text +=
          std::to_string(counts[i]) + (counts[i] == 1 ? " file" : " files") + " no record names\n";
  }
  return text;
}

}  // namespace

void CheckOrphanReport(const ListRequest& request, const ReadFiles& read) {
  const ShortString& report = request.orphanReport;
  RefuseReadFile(report, read);
  RefuseOwnOutput(report, OtherOutputs(request));
}

void WriteOrphanReport(const ListRequest& request, const std::vector<AreaRecord>& areas) {
  const ShortString& report = request.orphanReport;
  std::vector<dos::FileIdentity> dirs;
  for (const AreaRecord& area : areas) dirs.push_back(DirectoryOf(area.DownloadPath.str()));
  std::vector<ShortString> ownNames = OtherOutputs(request).names;
  ownNames.push_back(report);
  std::vector<OwnFile> own;
  for (const ShortString& name : ownNames)
    if (!name.empty()) own.push_back({DirectoryOf(name), LastPart(name)});
  std::vector<long> sharedWith(areas.size(), -1);
  std::vector<Orphan> found;
  for (std::size_t i = 0; i < areas.size(); ++i) {
    if (!request.areas[i].Selected) continue;
    platform::CheckSignals();
    for (std::size_t k = 0; k < i && sharedWith[i] < 0; ++k)
      if (request.areas[k].Selected && dos::SameFile(dirs[k], dirs[i]))
        sharedWith[i] = static_cast<long>(k);
    if (sharedWith[i] >= 0) continue;
    std::vector<Orphan> more = OrphansOf(request.dataPath, static_cast<long>(i), areas, dirs, own);
    std::move(more.begin(), more.end(), std::back_inserter(found));
  }
  dos::TextWriter out(kListBufferSize);
  if (int r = out.CreateReplacing(report)) RunError(r, report);
  if (int r = out.Write(ReportText(request, areas, found, sharedWith))) RunError(r, report);
  if (int r = out.Commit()) RunError(r, report);
}
