/*
 * Keeps the constant rows in static storage, so a row's address stays valid and can identify its
 * list.
 */
#include "lists/listrows.h"

namespace {

constexpr ListRow kLists[] = {
    {kMasterList, "Master", "File list", 'M', &ConfigRecord::MasterFile, &ConfigRecord::MasterArc,
     &ConfigRecord::MasterHeader, false, 52, "     Files marked with * are less than ", "master"},
    {kRecentList, "Recent", "New files", 'N', &ConfigRecord::RecentFile, &ConfigRecord::RecentArc,
     &ConfigRecord::RecentHeader, true, 49, "     All files listed are less than ", "recent"},
};

}  // namespace

std::span<const ListRow> ListRows() { return kLists; }

// kRecentList, 2, gives kLists[1], so the rows must stay in number order.
const ListRow& RowOf(ListKind kind) { return kLists[kind - 1]; }
