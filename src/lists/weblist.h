// The file list for the web and for scripts: an HTML page and a JSON document
// that hold the Master list's content, its areas, file lines and totals and
// nothing else (but each file's date), formed from the same records in the
// same pass as the Master list of a batch run. The Master run feeds them
// through the web pointer of its ListOutput; each is written, like the list,
// under a temporary name and put in place once complete.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "bbs/records.h"
#include "config/config.h"
#include "lists/layout.h"
#include "lists/listoutput.h"
#include "platform/host.h"
#include "platform/types.h"

// The files of --html=FILE and --json=FILE (DOS names); empty when not asked
// for. The driver sets them for every run.
struct WebTargets {
  ShortString html;
  ShortString json;
  bool Any() const { return !html.empty() || !json.empty(); }
};
extern WebTargets WebOutputs;

// The date of a FileDate as the ages read it (FileDateToDate: the two
// characters at 0, 3 and 6, each read as a number after leading blanks, the
// year placed in the century nearest todayYear), as "yyyy-mm-dd" in iso.
// False when that is not a date: the month is not 1..12, the day is not
// 1..the length of that month in that year (29 February only in a leap year),
// or the year's characters are not a number 0..99 (blanks, letters, a sign or
// nothing there, which the ages read as year 0).
bool FileDateToIso(std::string_view fileDate, int todayYear, char (&iso)[10]);

// Code page 437 text, each code as its glyph in UTF-8 (the screen's table),
// escaped for a JSON string or for HTML text and attribute values.
void AppendJsonText(std::string& out, std::string_view text);
void AppendHtmlText(std::string& out, std::string_view text);

class WebList {
 public:
  // Begins the outputs that WebOutputs names; nullptr when it names none.
  // A name that the lists may not take (a file the run reads, error 5), one
  // that is the Master or Recent list, an archive or the other output (5),
  // or a file that cannot be created is the run-time error stop. read: the
  // files the run reads, as IdentifyReadFiles(true) gives them.
  static std::unique_ptr<WebList> Start(const platform::Date& today, std::string_view stamp,
                                        uint16_t daysRecent, const ReadFiles& read);
  ~WebList();
  WebList(const WebList&) = delete;
  WebList& operator=(const WebList&) = delete;

  // The place in the area file of the area read next.
  void SetAreaIndex(long index) { areaIndex_ = index; }
  // A line of the header text, as the list copied it.
  void HeaderLine(std::string_view line);
  // The area's heading, shown before its first file.
  void Area(const AreaRecord& area);
  // A file line; name is the name as the list prints it.
  void File(const FileRecord& file, std::string_view name, SizeMark mark, bool star);
  // The area's total line; ends the area.
  void AreaTotal(const Totals& area);
  // The grand total: the outputs are ended and put in place meanwhile.
  void Finish(const Totals& total);
  // Waits until they are; a failure is the run-time error stop.
  void Wait();

  struct Writer;

 private:
  WebList() = default;
  long areaIndex_ = 0;
  std::unique_ptr<Writer> writer_;
};
