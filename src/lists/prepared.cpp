#include "lists/prepared.h"

#include <cstring>

#include "bbs/bbsfiles.h"
#include "lists/ansilist.h"
#include "lists/fileline.h"

namespace {

int64_t SettleNs = 3'000'000'000;

// What of the settings and the selection the Recent list depends on.
bool SameChoices(const PreparedList& prepared, const ListRequest& request) {
  if (std::memcmp(&prepared.config, request.config, sizeof prepared.config) != 0) return false;
  for (int i = 0; i < kMaxAreas; ++i)
    if (prepared.selected[i] != request.areas[i].Selected) return false;
  return true;
}

// The same stamp now, and one that had not changed for a while before the
// Master run began.
bool Unchanged(const PreparedList& prepared, const ShortString& name, const dos::FileStamp& stamp) {
  if (!(dos::StampOf(name) == stamp)) return false;
  return !stamp.exists || stamp.ctimeNs < prepared.startNs - SettleNs;
}

}  // namespace

void SetPreparedListSettle(int64_t ns) { SettleNs = ns; }

namespace {

// The stamp of a file read as the run's start examined it, or a fresh one.
dos::FileStamp StampOnce(PreparedList& prepared, const ShortString& name) {
  const auto& examined = prepared.examined;
  for (std::size_t n = 0, i = prepared.nextExamined; n < examined.size(); ++n, ++i) {
    if (i == examined.size()) i = 0;
    if (examined[i].first != name) continue;
    prepared.nextExamined = i + 1;
    return examined[i].second;
  }
  return dos::StampOf(name);
}

}  // namespace

void Remember(PreparedList* prepared, const ShortString& name) {
  if (prepared) prepared->inputs.emplace_back(name, StampOnce(*prepared, name));
}

// The answers noted from here on are the area's own.
void PreparedList::Area(long index, const AreaRecord& area) {
  Remember(this, DirFileName(dataPath, area));
  ShortString directory = SearchedDirectory(area.DownloadPath.str());
  PreparedArea& noted = areas.emplace_back();
  noted.record = area;
  noted.directory = directory;
  // Areas that follow each other often share a directory.
  bool shared = areas.size() > 1 && areas.end()[-2].directory == directory;
  noted.directoryStamp = shared ? areas.end()[-2].directoryStamp : dos::StampOf(directory);
  noted.firstAnswer = answers.size();
  out.Area(index, area);
}

void PreparedList::Finish(const Totals& listTotal) {
  total = listTotal;
  out.Finish(listTotal);
  if (out.ansi) out.ansi->Complete();  // a failure makes the Recent run make its list anew
  if (!out.failed) Written(out, out.file.SyncAhead());
}

std::unique_ptr<PreparedList> StartPreparedRecent(const ListRequest& request, const ListLook& look,
                                                  int32_t today, int64_t startNs,
                                                  const ReadFiles& read, AnsiList* ansi) {
  auto prepared = std::make_unique<PreparedList>();
  for (std::size_t i = 0; i < read.names.size(); ++i)
    prepared->examined.emplace_back(read.names[i], read.stamps[i]);
  prepared->today = today;
  prepared->startNs = startNs;
  prepared->config = *request.config;
  for (int i = 0; i < kMaxAreas; ++i) prepared->selected[i] = request.areas[i].Selected;
  prepared->dataPath = request.dataPath;
  ListOutput& out = prepared->out;
  out.look = look;
  out.prepared = true;
  out.ansi = ansi;
  out.name = (request.config->*look.row->file).str();
  if (out.file.CreateReplacing(out.name) != 0) return nullptr;
  ShortString header = (request.config->*look.row->header).str();
  if (!header.empty()) Remember(prepared.get(), header);
  return prepared;
}

bool PreparedStillTrue(const PreparedList& prepared, const ListRequest& request, int32_t today,
                       const SameAnswers& sameAnswers) {
  if (prepared.out.failed || prepared.today != today || !SameChoices(prepared, request))
    return false;
  for (const auto& [name, stamp] : prepared.inputs)
    if (!Unchanged(prepared, name, stamp)) return false;
  // The searches are made again only where the directory is not plainly as
  // it was, and only after everything cheaper held. An area that shares the
  // directory of the one before shares its look.
  bool unchanged = false;
  for (std::size_t i = 0; i < prepared.areas.size(); ++i) {
    const PreparedArea& area = prepared.areas[i];
    const PreparedArea* before = i > 0 ? &prepared.areas[i - 1] : nullptr;
    if (!before || before->directory != area.directory ||
        !(before->directoryStamp == area.directoryStamp))
      unchanged = Unchanged(prepared, area.directory, area.directoryStamp);
    if (unchanged) continue;
    std::size_t end =
        i + 1 < prepared.areas.size() ? prepared.areas[i + 1].firstAnswer : prepared.answers.size();
    if (!sameAnswers(area, area.firstAnswer, end - area.firstAnswer)) return false;
  }
  return true;
}
