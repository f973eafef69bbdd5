/*
 * Forms the statistics as one JSON document by appending to a single string. StatsJson writes the
 * run's values and the totals, then Areas, Uploads and Sizes each add one member of the outer
 * object. The helpers write no comma after a field, so the code between the calls sets the
 * separators.
 */
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>

#include "lists/statsoutput.h"
#include "lists/webtext.h"
#include "run/version.h"

namespace {

// The name goes out unescaped, so it must be plain text that needs no JSON escapes; the callers
// here pass literals.
void Field(std::string& out, std::string_view name, uint64_t value) {
  out += '"';
  out += name;
  out += "\":";
  out += std::to_string(value);
}

// Several number fields, separated by commas.
void Fields(std::string& out, std::initializer_list<std::pair<std::string_view, uint64_t>> fields) {
  // Empty before the first field and a comma from then on, so none trails.
  const char* comma = "";
  for (const auto& [name, value] : fields) {
    out += comma;
    Field(out, name, value);
    comma = ",";
  }
}

// A fraction with four decimals, not a percentage: 1 file of 3 gives 0.3333.
void ShareField(std::string& out, std::string_view name, double share) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", share);
  out += '"';
  out += name;
  out += "\":";
  out += text;
}

void Areas(std::string& out, const FileStats& s) {
  const FileStats::Totals& t = s.totals();
  out += "\"areas\":[";
  const char* comma = "\n";
  // share and bytes_share are measured against the whole file base, offline_share against the
  // area's own files. An area with 50 of 200 files, 5 of them offline, has share 0.2500 and
  // offline_share 0.1000.
  for (const AreaCounts& a : s.areas()) {
    out += comma;
    comma = ",\n";
    out += '{';
    Field(out, "index", a.index);
    out += ',';
    Field(out, "number", a.number);
    out += ",\"name\":\"";
    AppendJsonText(out, a.name);
    out += "\",";
    Field(out, "files", a.files);
    out += ',';
    Field(out, "bytes", a.bytes);
    out += ',';
    ShareField(out, "share", Share(a.files, t.files));
    out += ',';
    ShareField(out, "bytes_share", Share(a.bytes, t.bytes));
    out += ",\"newest\":";
    // The date is copied by its size, as an array of characters and not a terminated string; an
    // area without one gets a bare null.
    out += a.dated ? "\"" + std::string(a.newest, sizeof a.newest) + "\"" : "null";
    out += ',';
    Field(out, "offline", a.offline);
    out += ',';
    ShareField(out, "offline_share", Share(a.offline, a.files));
    out += '}';
  }
  out += "\n],\n";
}

void Uploads(std::string& out, const FileStats& s) {
  out += "\"uploads\":{\"months\":[";
  // Every month of the span is written, also one with no files, so the array always has kMonths
  // entries.
  for (int m = 0; m < kMonths; ++m) {
    out += m ? ",\n{\"month\":\"" : "\n{\"month\":\"";
    out += MonthName(s.firstMonth() + m);
    out += "\",";
    Field(out, "files", s.months()[static_cast<std::size_t>(m)]);
    out += '}';
  }
  out += "\n],\"years\":[";
  const char* comma = "\n";
  for (const auto& [year, files] : s.years()) {
    out += comma;
    comma = ",\n";
    out += "{\"year\":" + std::to_string(year) + ',';
    Field(out, "files", files);
    out += '}';
  }
  out += "\n],";
  Field(out, "later", s.later());
  out += ',';
  Field(out, "undated", s.undated());
  out += "},\n";
}

void Sizes(std::string& out, const FileStats& s) {
  out += "\"sizes\":[";
  for (int k = 0; k < kSizeClasses; ++k) {
    out += k ? ",\n{" : "\n{";
    // A class runs from the limit of the one before up to its own. The first starts at 0, as there
    // is no limit before it, and the last has no upper end: its "below" is null.
    Field(out, "from", k ? SizeClassLimit(k - 1) : 0);
    out += k < kSizeClasses - 1 ? ",\"below\":" + std::to_string(SizeClassLimit(k)) + ','
                                : std::string(",\"below\":null,");
    Field(out, "files", s.sizes()[static_cast<std::size_t>(k)]);
    out += '}';
  }
  out += "\n]";
}

}  // namespace

// One object: the run's values, the totals (total_files and total_bytes at
// the top, as the lists' documents have them), the areas, the uploads by
// month and year, the size classes.
std::string StatsJson(const FileStats& s) {
  const FileStats::Totals& t = s.totals();
  std::string out = "{\"program\":\"Pelorin\",\"version\":\"";
  out += kProgramVersion;
  out += "\",\"created\":\"";
  // Exactly the ten characters of YYYY-MM-DD with no terminator, hence the append with a length.
  char iso[10];
  PutIsoDate(iso, s.today().year, s.today().month, s.today().day);
  out.append(iso, sizeof iso);
  out += "\",";
  Fields(out,
         {{"days_recent", s.daysRecent()}, {"total_files", t.files}, {"total_bytes", t.bytes}});
  out += ",\n\"totals\":{";
  Fields(out, {{"files", t.files},
               {"bytes", t.bytes},
               {"online", t.online},
               {"offline", t.offline},
               {"not_validated", t.notValidated},
               {"new", t.recent}});
  out += "},\n";
  // Areas and Uploads end with a comma and Sizes does not, so Sizes must stay last.
  Areas(out, s);
  Uploads(out, s);
  Sizes(out, s);
  out += "}\n";
  return out;
}
