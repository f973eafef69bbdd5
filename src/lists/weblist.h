// The file lists for the web and for scripts (lists/webformat.h has them
// all): for each list, an HTML page and a JSON document that hold the list's
// content, its areas, file lines and totals and nothing else (but each
// file's date), and for the Recent list an Atom feed of its files; formed
// from the same records in the same pass as the list of a batch run: the web
// list of a list is a sink of its run. Each output is written, like the
// list, under a temporary name and put in place once complete.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bbs/records.h"
#include "config/config.h"
#include "lists/layout.h"
#include "lists/listrequest.h"
#include "lists/listrows.h"
#include "lists/listsink.h"
#include "lists/webformat.h"
#include "platform/dos/types.h"
#include "platform/sys/host.h"

class WebList final : public ListSink {
 public:
  // A target's name that the lists may not take (a file the run reads,
  // error 5), or one that is the Master or Recent list, an archive or another
  // output (5), is the run-time error stop. read: the files the run reads, as
  // IdentifyReadFiles(true) gives them.
  // targets: all of the batch run; config: the run's settings.
  static void CheckTargets(const WebTargets& targets, const ConfigRecord& config,
                           const ReadFiles& read);
  // The same for one of them.
  static void CheckTarget(const WebTarget& target, const WebTargets& targets,
                          const ConfigRecord& config, const ReadFiles& read);
  // Begins the pages of the request's targets that are made with the list
  // (lists/webformat.h); nullptr when there are none. A name refused as by CheckTargets,
  // or a file that cannot be created, is the run-time error stop. deferred:
  // the Recent list's outputs formed during the Master run, which a failure
  // drops (then nullptr, when it is the creation's) rather than ending the
  // run, and which Place puts in place.
  static std::unique_ptr<WebList> Start(const ListRow& list, const ListRequest& request,
                                        const platform::Date& today, std::string_view stamp,
                                        const ReadFiles& read, bool deferred = false);
  ~WebList();
  WebList(const WebList&) = delete;
  WebList& operator=(const WebList&) = delete;

  // A line of the header text as it was read: code page 437, or UTF-8
  // (utf8), whole (WebHeaderLine, lists/webtext.h, cuts it).
  void HeaderLine(std::string_view line, bool utf8) override;
  // The area's heading is shown before its first file.
  void Area(long index, const AreaRecord& area) override;
  // The file lines; the size's digits are taken from the list's line when
  // it formed them (else worked out here).
  void Files(std::span<ListedFile* const> files) override;
  // The area's total line, when its heading was shown.
  void AreaEnd(const Totals& area) override;
  // The grand total: the outputs are ended and (unless deferred) put in
  // place meanwhile.
  void Finish(const Totals& total) override;
  // The list's bytes, to the outputs that take them.
  void ListBytes(std::string_view bytes) override;
  // Whether an output takes the list's bytes.
  bool TakesListBytes() const;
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
  void File(const ListedFile& file);
  long areaIndex_ = 0;
  const AreaRecord* area_ = nullptr;
  bool shown_ = false;  // the area's heading is handed on
  std::unique_ptr<Writer> writer_;
};
