// The list for callers' ANSI terminals (--ansi=FILE with the Master list,
// --recent-ansi=FILE with the Recent list): the list's own bytes, piece by
// piece as the list gets them, with SGR colour codes between the pieces by
// what each one is, then an end-of-file byte and a SAUCE record. Written on
// the list run's thread, like the list, under a temporary name and put in
// place once complete.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "config/config.h"
#include "lists/layout.h"
#include "lists/listrequest.h"
#include "lists/listrows.h"
#include "platform/dos/dosfile.h"
#include "platform/dos/types.h"
#include "platform/sys/host.h"

// What a piece of the list is; each kind has its colour.
enum class ListPiece : uint8_t { kHeader, kTitle, kHeading, kAreaTotal, kGrandTotal };

class AnsiList {
 public:
  // The ANSI list of the list that the request's targets name; nullptr when
  // they name none. A name refused as the web outputs' are
  // (WebList::CheckTarget), or a file that cannot be created, is the
  // run-time error stop; deferred (the Recent list formed in the Master
  // run), a creation that fails gives nullptr instead.
  static std::unique_ptr<AnsiList> Start(const ListRow& list, const ListRequest& request,
                                         const platform::Date& today, const ReadFiles& read,
                                         bool deferred = false);

  // A header line as the list got it (with its CR LF), and as it was read
  // (code page 437, or UTF-8: utf8), whose words may title the text.
  void HeaderLine(std::string_view listed, std::string_view line, bool utf8);
  void Piece(ListPiece kind, std::string_view bytes);
  // A file line with its CR LF, as FormFileLine made it.
  void FileLine(std::string_view bytes, SizeMark mark, bool star, std::size_t descriptionSize);
  // Ends the text: the colours reset, the end-of-file byte and the SAUCE
  // record. The first failure of the file, or 0.
  int Complete();
  // Puts it in place; the first failure, or 0.
  int Commit();
  int Error() const { return error_; }
  const ShortString& Name() const { return name_; }

 private:
  AnsiList(const ShortString& name, const ListRow& list, const platform::Date& today);
  void Write(std::string_view bytes);
  void Colour(std::string_view code);
  dos::TextWriter file_;
  ShortString name_;
  const ListRow& list_;
  char date_[8];
  std::string title_;        // code page 437
  std::string_view colour_;  // the code in effect
  bool escaped_ = false;     // a piece held an escape of its own: the code is set again
  uint64_t size_ = 0;        // bytes written
  uint64_t lines_ = 0;
  int error_ = 0;
};
