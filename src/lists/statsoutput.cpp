#include "lists/statsoutput.h"

#include "lists/weblist.h"
#include "platform/dos/dosfile.h"
#include "platform/dos/errors.h"

namespace {

void WriteOutput(const ShortString& name, std::string_view text) {
  if (name.empty()) return;
  dos::TextWriter file(1 << 16);
  int r = file.CreateReplacing(name);
  if (!r) r = file.Write(text);
  if (!r) r = file.Commit();
  if (r) RunError(r, name);
}

}  // namespace

void WriteStatsOutputs(const FileStats& stats, std::string_view stamp) {
  if (!WebOutputs.statsHtml.empty()) WriteOutput(WebOutputs.statsHtml, StatsHtml(stats, stamp));
  if (!WebOutputs.statsJson.empty()) WriteOutput(WebOutputs.statsJson, StatsJson(stats));
}
