#include "lists/statsoutput.h"

#include <cstdio>

#include "lists/weblist.h"
#include "platform/dosfile.h"
#include "platform/errors.h"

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

double Share(uint64_t part, uint64_t whole) {
  return whole ? static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

std::string MonthName(int month) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d", month / 12, month % 12 + 1);
  return text;
}

std::string SizeClassName(int k) {
  static const char* const kUnits[] = {"KB", "MB", "GB"};
  if (k == kSizeClasses - 1) return "&ge; 1 GB";
  int power = 2 * k;  // of 2, above 1 KB
  return "&lt; " + std::to_string(1 << (power % 10)) + " " + kUnits[power / 10];
}
