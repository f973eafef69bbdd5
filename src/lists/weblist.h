// The file lists for the web and for scripts: for each list, an HTML page and
// a JSON document that hold the list's content, its areas, file lines and
// totals and nothing else (but each file's date), and for the Recent list an
// Atom feed of its files; formed from the same records in the same pass as
// the list of a batch run. The list run feeds them through the web pointer of
// its ListOutput; each is written, like the list, under a temporary name and
// put in place once complete.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bbs/records.h"
#include "config/config.h"
#include "lists/layout.h"
#include "lists/listoutput.h"
#include "platform/dos/types.h"
#include "platform/sys/host.h"

// The files of --html=FILE, --json=FILE (the Master list's),
// --recent-html=FILE, --recent-json=FILE and --recent-atom=FILE (the Recent
// list's), as DOS names; empty when not asked for. The driver sets them for
// every run. The other outputs of a batch run's lists are named here too:
// the ANSI lists (--ansi, --recent-ansi; lists/ansilist.h) and the
// statistics of the Master run (--stats-html, --stats-json;
// lists/statsoutput.h).
struct WebTargets {
  ShortString html;
  ShortString json;
  ShortString recentHtml;
  ShortString recentJson;
  ShortString recentAtom;
  ShortString ansi;
  ShortString recentAnsi;
  ShortString statsHtml;
  ShortString statsJson;
  // Of the pages formed by WebList.
  bool AnyMaster() const { return !html.empty() || !json.empty(); }
  bool AnyRecent() const {
    return !recentHtml.empty() || !recentJson.empty() || !recentAtom.empty();
  }
  // The files of the list (1 Master, 2 Recent) that WebList forms, asked
  // for or not.
  std::vector<const ShortString*> Of(ListKind listKind) const {
    if (listKind == kMasterList) return {&html, &json};
    return {&recentHtml, &recentJson, &recentAtom};
  }
  // Its other outputs.
  std::vector<const ShortString*> OthersOf(ListKind listKind) const {
    if (listKind == kMasterList) return {&ansi, &statsHtml, &statsJson};
    return {&recentAnsi};
  }
  // Every output of the list but the list itself.
  std::vector<const ShortString*> AllOf(ListKind listKind) const {
    std::vector<const ShortString*> all = Of(listKind), others = OthersOf(listKind);
    all.insert(all.end(), others.begin(), others.end());
    return all;
  }
  bool AnyOther(ListKind listKind) const {
    for (const ShortString* name : OthersOf(listKind))
      if (!name->empty()) return true;
    return false;
  }
  bool AnyStats() const { return !statsHtml.empty() || !statsJson.empty(); }
};
extern WebTargets WebOutputs;

class WebList {
 public:
  // A name of WebOutputs that the lists may not take (a file the run reads,
  // error 5), or one that is the Master or Recent list, an archive or another
  // output (5), is the run-time error stop. read: the files the run reads, as
  // IdentifyReadFiles(true) gives them.
  static void CheckTargets(const ReadFiles& read);
  // The same for one of the names of WebOutputs.
  static void CheckTarget(const ShortString* name, const ReadFiles& read);
  // Begins the outputs that WebOutputs names for the list (1 Master, 2
  // Recent); nullptr when it names none. A name refused as by CheckTargets,
  // or a file that cannot be created, is the run-time error stop. deferred:
  // the Recent list's outputs formed during the Master run, which a failure
  // drops (then nullptr, when it is the creation's) rather than ending the
  // run, and which Place puts in place.
  static std::unique_ptr<WebList> Start(ListKind listKind, const platform::Date& today,
                                        std::string_view stamp, uint16_t daysRecent,
                                        const ReadFiles& read, bool deferred = false);
  ~WebList();
  WebList(const WebList&) = delete;
  WebList& operator=(const WebList&) = delete;

  // The place in the area file of the area read next.
  void SetAreaIndex(long index) { areaIndex_ = index; }
  // A line of the header text as it was read: code page 437, or UTF-8
  // (utf8), whole (WebHeaderLine, lists/webtext.h, cuts it).
  void HeaderLine(std::string_view line, bool utf8);
  // The area's heading, shown before its first file.
  void Area(const AreaRecord& area);
  // A file line; record is the file's place in its .dir file (from 0), name
  // the name as the list prints it, sizeColumn the eight columns of its line
  // that show the size right-aligned (0 when the line shows none: the digits
  // are worked out here then).
  void File(const FileRecord& file, uint16_t record, std::string_view name, SizeMark mark,
            bool star, uint64_t sizeColumn = 0);
  // The area's total line; ends the area.
  void AreaTotal(const Totals& area);
  // The grand total: the outputs are ended and (unless deferred) put in
  // place meanwhile.
  void Finish(const Totals& total);
  // Waits until they are; a failure is the run-time error stop.
  void Wait();
  // Deferred: waits until they are complete; false when one failed.
  bool Settle();
  // Deferred, once settled: puts them in place; a failure is the run-time
  // error stop.
  void Place();

  struct Writer;

 private:
  WebList() = default;
  long areaIndex_ = 0;
  std::unique_ptr<Writer> writer_;
};
