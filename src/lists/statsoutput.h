// The statistics of the file base as a web page with bar charts
// (--stats-html=FILE) and as a JSON document (--stats-json=FILE), written
// once the Master list is in place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "lists/filestats.h"

// Writes the outputs that WebOutputs names, each under a temporary name put
// in place once complete; a failure is the run-time error stop.
void WriteStatsOutputs(const FileStats& stats, std::string_view stamp);

std::string StatsJson(const FileStats& stats);
std::string StatsHtml(const FileStats& stats, std::string_view stamp);
