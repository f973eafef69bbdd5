/*
 * Has each statistics target's format form its whole text in memory, then writes that to the
 * target's file.
 */
#include "lists/statsoutput.h"

#include "platform/dos/dosfile.h"
#include "platform/dos/errors.h"

namespace {

// An empty name writes nothing. Each step runs only while r is 0, so Commit is not reached after a
// failed write.
void WriteOutput(const ShortString& name, std::string_view text) {
  if (name.empty()) return;
  dos::TextWriter file(1 << 16);
  int r = file.CreateReplacing(name);
  if (!r) r = file.Write(text);
  if (!r) r = file.Commit();
  if (r) RunError(r, name);
}

}  // namespace

void WriteStatsOutputs(const FileStats& stats, std::string_view stamp, const WebTargets& targets) {
  for (const WebTarget& target : OfKind(targets, OutputKind::kStats))
    WriteOutput(target.file, target.format->stats(stats, stamp));
}
