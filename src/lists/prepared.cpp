#include "lists/prepared.h"

#include <cstring>

#include "lists/ansilist.h"
#include "lists/layout.h"

namespace {

int64_t SettleNs = 3'000'000'000;

// What of the settings and the selection the Recent list depends on.
bool SameChoices(const PreparedList& prepared) {
  if (std::memcmp(&prepared.config, &Config, sizeof Config) != 0) return false;
  for (int i = 0; i < kMaxAreas; ++i)
    if (prepared.selected[i] != AreaTable[i].Selected) return false;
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

void RememberArea(PreparedList* prepared, const AreaRecord& area, const ShortString& directory) {
  if (!prepared) return;
  PreparedArea& noted = prepared->areas.emplace_back();
  noted.record = area;
  noted.directory = directory;
  // Areas that follow each other often share a directory.
  bool shared = prepared->areas.size() > 1 && prepared->areas.end()[-2].directory == directory;
  noted.directoryStamp =
      shared ? prepared->areas.end()[-2].directoryStamp : dos::StampOf(directory);
  noted.firstAnswer = prepared->answers.size();
}

std::unique_ptr<PreparedList> StartPreparedRecent(int32_t today, int64_t startNs,
                                                  const ShortString& stamp, const ReadFiles& read,
                                                  WebList* web, AnsiList* ansi) {
  auto prepared = std::make_unique<PreparedList>();
  for (std::size_t i = 0; i < read.names.size(); ++i)
    prepared->examined.emplace_back(read.names[i], read.stamps[i]);
  prepared->today = today;
  prepared->startNs = startNs;
  prepared->config = Config;
  for (int i = 0; i < kMaxAreas; ++i) prepared->selected[i] = AreaTable[i].Selected;
  ListOutput& out = prepared->out;
  out.prepared = true;
  out.web = web;
  out.ansi = ansi;
  out.name = Config.RecentFile.str();
  if (out.file.CreateReplacing(out.name) != 0) return nullptr;
  ShortString header = Config.RecentHeader.str();
  if (!header.empty()) Remember(prepared.get(), header);
  CopyHeader(out, header);
  AddPiece(out, ListPiece::kTitle, [&](std::string& text) {
    AppendTitleBlock(text, kRecentList, stamp, Config.DaysRecent.get());
  });
  Put(out);
  return prepared;
}

bool PreparedStillTrue(const PreparedList& prepared, int32_t today,
                       const SameAnswers& sameAnswers) {
  if (prepared.out.failed || prepared.today != today || !SameChoices(prepared)) return false;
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
