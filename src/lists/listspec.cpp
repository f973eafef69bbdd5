/*
 * Serves the fixed values of each list from one static table, whole or by kind.
 */
#include "lists/listspec.h"

namespace {

// Pointers to members pick the settings; the values come from the ConfigRecord they are applied
// to.
constexpr ListSpec kLists[] = {
    {kMasterList, "Master", 'M', &ConfigRecord::MasterFile, &ConfigRecord::MasterArc,
     &ConfigRecord::MasterHeader, false, 52, "     Files marked with * are less than ", "master",
     "File list, ", "<br>\nFiles marked new are less than ", "Areas"},
    {kRecentList, "Recent", 'N', &ConfigRecord::RecentFile, &ConfigRecord::RecentArc,
     &ConfigRecord::RecentHeader, true, 49, "     All files listed are less than ", "recent",
     "New files, ", "<br>\nAll files listed are less than ", "Areas with new files"},
};

}  // namespace

std::span<const ListSpec> ListSpecs() { return kLists; }

// kMasterList, 1, gives kLists[0]; rows must follow the numbering without gaps.
const ListSpec& SpecOf(ListKind kind) { return kLists[kind - 1]; }
