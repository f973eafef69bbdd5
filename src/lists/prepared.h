// The Recent list of a batch run that makes both lists, formed during the
// Master run from the same records. The Recent run puts it in place instead
// of reading the BBS once more when what it was made from still holds: the
// files it read (uploads.dat, the .dir files, the header: their stamps), the
// settings and the area selection, the date, and the answers of the searches
// its lines rest on, which files were found in which download directory. An
// area whose directory changed since (the program's own lists, temporary
// files and archives may be written into one) has those searches made once
// more; only an answer that differs makes the list anew.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "bbs/records.h"
#include "config/config.h"
#include "lists/listoutput.h"
#include "lists/listrequest.h"
#include "platform/dos/filestamp.h"

// One area of the list, as the Master run found it.
struct PreparedArea {
  AreaRecord record;              // to read its records once more
  ShortString directory;          // where its files were searched
  dos::FileStamp directoryStamp;  // taken before the first search
  std::size_t firstAnswer = 0;    // its answers in PreparedList::answers
};

// The list and what it was made from; a sink of the Master run, which gives
// it the recent files.
struct PreparedList final : public ListSink {
  void HeaderLine(std::string_view line, bool utf8) override { out.HeaderLine(line, utf8); }
  void HeaderEnd() override { out.HeaderEnd(); }
  // Notes the area's .dir file and directory.
  void Area(long index, const AreaRecord& area) override;
  // Notes the answers of the files' searches.
  void Files(std::span<ListedFile* const> files) override {
    for (const ListedFile* f : files)
      if (f->line.searched) answers.push_back(f->line.online);
    out.Files(files);
  }
  void AreaEnd(const Totals& area) override { out.AreaEnd(area); }
  // The list complete, and on its way to the disk.
  void Finish(const Totals& total) override;

  ListOutput out;
  Totals total;  // of the list, once finished
  ShortString dataPath;
  int32_t today = 0;
  int64_t startNs = 0;
  std::vector<std::pair<ShortString, dos::FileStamp>> inputs;  // the files read
  // The files read as the Master run examined them at its start, in the
  // order examined, for Remember to note without looking again; it looks on
  // from where its last note was found.
  std::vector<std::pair<ShortString, dos::FileStamp>> examined;
  std::size_t nextExamined = 0;
  std::vector<PreparedArea> areas;  // in the order listed
  // Found or not, for each search that a line of the list rests on, area by
  // area in the order of the records.
  std::vector<bool> answers;
  ConfigRecord config{};             // the settings it was made with
  uint8_t selected[kMaxAreas] = {};  // and the selection
};

// Begins the list: its file (read: the files the Master run read, as it
// examined them), the header noted among them; the caller gives it the
// header; ansi, when not nullptr, its ANSI list. nullptr when its file
// cannot be created (the Recent run then
// reports that itself).
std::unique_ptr<PreparedList> StartPreparedRecent(const ListRequest& request, const ListLook& look,
                                                  int32_t today, int64_t startNs,
                                                  const ReadFiles& read, AnsiList* ansi = nullptr);
// Notes the stamp of a file the list is made from (as examined at the run's
// start, when it was).
void Remember(PreparedList* prepared, const ShortString& name);

// Tells whether the searches of an area (its answers first .. first + count)
// give the same answers now.
using SameAnswers =
    std::function<bool(const PreparedArea& area, std::size_t first, std::size_t count)>;
// Whether everything the list was made from is as it was, and had been
// settled for a while before the Master run read it. The searches of an area
// whose directory changed, or had not settled, are asked of sameAnswers.
// request: the Recent run's.
bool PreparedStillTrue(const PreparedList& prepared, const ListRequest& request, int32_t today,
                       const SameAnswers& sameAnswers);

// How long before the Master run its inputs must have been last changed (3 s
// unless set): a change within one tick of the file system's clock would
// otherwise go unseen.
void SetPreparedListSettle(int64_t ns);
