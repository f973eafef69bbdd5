/*
 * Gathers output names and their roles in two parallel vectors, so that the index of a conflicting
 * name picks the words of its refusal.
 */
#include "lists/ownoutputs.h"

#include "lists/listrows.h"

OwnOutputs OwnOutputsOf(const ConfigRecord& config, const WebTargets& targets) {
  OwnOutputs outputs;
  // An empty name is no file (IdentifyFiles leaves it out too).
  auto add = [&](const ShortString& name, std::string role) {
    if (name.empty()) return;
    // Name and role go in together; skipping one alone would give later files the wrong role.
    outputs.names.push_back(name);
    outputs.roles.push_back(std::move(role));
  };
  for (const ListRow& list : ListRows())
    add((config.*list.file).str(), "the " + std::string(list.name) + " list");
  for (const ListRow& list : ListRows())
    add((config.*list.archive).str(), "the " + std::string(list.name) + " list's archive");
  // Without targets, as for a request with no web outputs, the configured names stand alone.
  for (const WebTarget& target : targets)
    add(target.file, "the " + std::string(target.format->option) + "= output of this run");
  return outputs;
}

void RefuseOwnOutput(const ShortString& name, const OwnOutputs& outputs) {
  RefuseConflict(name, IdentifyFiles(outputs.names),
                 [&](std::size_t i) { return "also " + outputs.roles[i]; });
}
