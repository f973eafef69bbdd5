#include "lists/outputcheck.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "bbs/bbsfiles.h"
#include "lists/archiver.h"
#include "lists/fileline.h"
#include "lists/layout.h"
#include "lists/notices.h"
#include "lists/orphans.h"
#include "platform/dos/dosfile.h"
#include "platform/dos/drives.h"
#include "platform/dos/errors.h"

namespace {

// The files a run writes: the lists and web outputs are this program's own,
// the archives the archiver's.
struct Outputs {
  std::vector<ShortString> lists, webs, archives;
};

Outputs OutputsOf(const ListRequest& request) {
  Outputs outputs;
  std::vector<const ListRow*> lists = {request.list};
  if (request.prepareRecent) lists.push_back(&RowOf(kRecentList));
  for (const ListRow* list : lists) {
    outputs.lists.push_back((request.config->*list->file).str());
    if (request.batch && request.web)
      for (const WebTarget& web : TargetsOf(*request.web, list->kind))
        outputs.webs.push_back(web.file);
    if (list == request.list && !request.orphanReport.empty())
      outputs.webs.push_back(request.orphanReport);
    ShortString archive = KnownArchive(*list, *request.config);
    if (!archive.empty()) outputs.archives.push_back(archive);
  }
  return outputs;
}

// The names of the files that the area's records name (its DownloadPath
// followed by each name) whose last part is last, added to names. A .dir
// file that cannot be read adds none: the listing reports it.
void AddNamed(const ShortString& dataPath, const AreaRecord& area, std::string_view last,
              std::vector<ShortString>& names) {
  ForEachRecordName(dataPath, area, [&](const ShortString& full) {
    if (dos::SameIgnoringCase(LastPart(full), last)) names.push_back(full);
  });
}

// A web output over a file that callers download is refused as one over a
// file the run reads. Only the records of the areas whose download
// directory is a web output's directory are read for it.
void RefuseDownloadFiles(const ListRequest& request, const std::vector<ShortString>& webs,
                         const std::vector<AreaRecord>& areas) {
  if (webs.empty()) return;
  std::vector<dos::FileIdentity> places;
  for (const ShortString& web : webs) places.push_back(DirectoryOf(web));
  std::vector<ShortString> named;
  std::vector<std::size_t> areaOf;  // of each name, for the refusal's line
  for (std::size_t i = 0; i < areas.size(); ++i) {
    if (!request.areas[i].Selected) continue;
    dos::FileIdentity dir = DirectoryOf(areas[i].DownloadPath.str());
    for (std::size_t k = 0; k < webs.size(); ++k)
      if (dos::SameFile(dir, places[k]))
        AddNamed(request.dataPath, areas[i], LastPart(webs[k]), named);
    areaOf.resize(named.size(), i);
  }
  if (named.empty()) return;
  ReadFiles downloads = IdentifyFiles(named);
  for (std::size_t i = 0; i < downloads.errors.size(); ++i) {
    // One that cannot be examined is listed as offline, not refused here.
    if (downloads.errors[i]) downloads.identities[i].named = false;
    downloads.errors[i] = 0;
  }
  for (const ShortString& web : webs)
    RefuseConflict(web, downloads, [&](std::size_t k) {
      std::string label = AreaLabel(static_cast<long>(areaOf[k]), areas[areaOf[k]]);
      label[0] = 'a';
      return "a file callers download: " + label + " lists it";
    });
}

}  // namespace

void CheckOutputPlaces(const ListRequest& request, const std::vector<AreaRecord>& areas,
                       const ReadFiles& read) {
  Outputs outputs = OutputsOf(request);
  if (outputs.lists.size() > 1) {  // the Recent list after this one
    const ShortString& recent = outputs.lists[1];
    if (recent.empty()) RunErrorAbout(dos::kPathNotFound, "the Recent file name is empty");
    RefuseReadFile(recent, read);
  }
  for (const auto* names : {&outputs.lists, &outputs.webs})
    for (const ShortString& name : *names)
      if (int r = dos::Replacement::Check(name)) RunError(r, name);
  for (const ShortString& name : outputs.archives)
    if (int r = dos::Replacement::Check(name, false)) RunError(r, name);
  RefuseDownloadFiles(request, outputs.webs, areas);
  if (!request.orphanReport.empty()) CheckOrphanReport(request, read);
}
