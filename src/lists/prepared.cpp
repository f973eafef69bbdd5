#include "lists/prepared.h"

#include <cstring>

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

}  // namespace

void SetPreparedListSettle(int64_t ns) { SettleNs = ns; }

void Remember(PreparedList* prepared, const ShortString& name) {
  if (prepared) prepared->inputs.emplace_back(name, dos::StampOf(name));
}

std::unique_ptr<PreparedList> StartPreparedRecent(uint16_t today, int64_t startNs,
                                                  const ShortString& stamp) {
  auto prepared = std::make_unique<PreparedList>();
  prepared->today = today;
  prepared->startNs = startNs;
  prepared->config = Config;
  for (int i = 0; i < kMaxAreas; ++i) prepared->selected[i] = AreaTable[i].Selected;
  ListOutput& out = prepared->out;
  out.prepared = true;
  out.name = Config.RecentFile.str();
  if (out.file.CreateReplacing(out.name) != 0) return nullptr;
  ShortString header = Config.RecentHeader.str();
  if (!header.empty()) Remember(prepared.get(), header);
  CopyHeader(out, header);
  AppendTitleBlock(out.text, 2, stamp, Config.DaysRecent.get());
  Put(out);
  return prepared;
}

bool PreparedStillTrue(const PreparedList& prepared, uint16_t today) {
  if (prepared.out.failed || prepared.today != today || !SameChoices(prepared)) return false;
  for (const auto& [name, stamp] : prepared.inputs) {
    if (!(dos::StampOf(name) == stamp)) return false;
    if (stamp.exists && stamp.ctimeNs >= prepared.startNs - SettleNs) return false;
  }
  return true;
}
