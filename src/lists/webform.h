// One web output being formed: the page, the document or the feed of one
// list, fed item by item in the list's order by the thread that forms it
// (lists/weblist.h), into a block of memory written a block at a time.
#pragma once

#include <bitset>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "config/config.h"
#include "lists/layout.h"
#include "lists/listrows.h"
#include "lists/listsink.h"
#include "lists/webtext.h"
#include "platform/dos/dosfile.h"
#include "platform/dos/types.h"

// One output file: formed in a block of memory and written a block at a time
// through a TextWriter (whose own buffer it bypasses), put in place by
// Commit. The first failure is kept, and nothing more is written then.
class Output {
 public:
  static constexpr std::size_t kBlock = 1 << 18;
  static constexpr std::size_t kRoom = 8192;  // the most one item takes, and more

  // startLast: the start of the file is known only at its end (Complete),
  // and what is written before goes into a side file meanwhile.
  explicit Output(const ShortString& name, bool startLast = false);
  // Where the next item goes; kRoom bytes are free there.
  char* At() {
    if (at_ - buffer_.get() >= static_cast<std::ptrdiff_t>(kBlock)) Flush();
    return at_;
  }
  void Advance(char* end) { at_ = end; }
  void Write(std::string_view text);
  // Writes what is left; made with startLast, start is written first and
  // everything written before after it. Nothing more is written then but
  // by Commit.
  void Complete(std::string_view start = {});
  void Commit();  // Complete, and put in place
  int Error() const { return error_; }
  const ShortString& Name() const { return name_; }
  const std::string& HostPath() const { return file_.HostPath(); }

 private:
  void Flush();
  // Every Write goes straight to the file, from the thread that forms it.
  dos::TextWriter file_{1, false};
  dos::SideFile sections_;  // made with startLast: what follows the start
  ShortString name_;
  std::unique_ptr<char[]> buffer_;
  char* at_ = nullptr;
  int error_ = 0;
};

// What the outputs need of one file line.
struct FileItem {
  std::string_view name;
  std::string_view description;
  std::string_view fileDate;  // as the record holds it
  uint32_t size = 0;
  // The size's digits, with room to copy 20 bytes from (PutDigits).
  std::string_view digits;
  SizeMark mark = SizeMark::kSize;
  bool star = false;
  bool dated = false;
  char iso[10];
  uint32_t day = 0;  // iso as a number (IsoDayNumber), when dated
  // The name and the description are plain in every table, and may be put
  // with PutPlainText.
  bool plain = false;
  uint16_t record = 0;  // its place in the .dir file, from 0
  // How often its name has come in the area, this time included (for the
  // rows' ids, lists/weblinks.h); 0 for the outputs that show none.
  uint32_t seen = 0;
};

struct RunInfo {
  const ListRow* list = nullptr;
  char created[10];    // the list's date
  char generated[25];  // the run's local date and time, "yyyy-mm-ddThh:mm:ss+hh:mm"
  ShortString stamp;
  uint16_t daysRecent = 0;
  // The other outputs of the run as hrefs from this one's directory (the
  // JSON document the page's own list's); empty when the run makes none.
  std::string masterPage, recentPage, json, feed;
  std::string otherPage;  // the other list's page
  std::string self;       // this output as an href from its own directory
  std::string webUrl;     // the address of the outputs' directory (--web-url), or empty
  // The areas, by their place in the area file, whose name another selected
  // area has too: they are shown with that place.
  std::bitset<kMaxAreas> numbered;
};

constexpr std::size_t kMostListBytes = 1020;
static_assert(kMostListBytes * 8 <= Output::kRoom);

// An area's name as the pages and the feed show it, escaped for HTML and XML:
// with its place in the area file when another area has the same name.
std::string AreaLabel(std::string_view areaName, uint64_t index, const RunInfo& info);
// What the pages show in a file's size cell, at at (24 bytes of room): the
// size in a readable unit, or "Offline", "Not validated".
char* PutSizeText(char* at, const FileItem& f);

// One output being formed. Finish forms its end and completes it; it is put
// in place then, or by Commit when it was made with deferred (the Recent
// list's outputs formed in the Master run).
class Page {
 public:
  Page(const ShortString& name, bool deferred, bool startLast = false)
      : out_(name, startLast), deferred_(deferred) {}
  virtual ~Page() = default;
  // A line of the header text in UTF-8, as WebHeaderLine made it.
  virtual void HeaderLine(std::string_view line) = 0;
  virtual void Area(uint64_t index, uint16_t number, std::string_view areaName) = 0;
  virtual void File(const FileItem& f) = 0;
  virtual void AreaTotal(const Totals& area) = 0;
  virtual void Finish(const Totals& total) = 0;
  // The bytes of the list's text file, for an output that TakesListBytes,
  // in pieces of at most kMostListBytes (Output::kRoom holds 8 bytes for
  // each).
  virtual void ListBytes(std::string_view bytes) { static_cast<void>(bytes); }
  virtual bool TakesListBytes() const { return false; }
  const Output& out() const { return out_; }
  void Commit() { out_.Commit(); }

 protected:
  // The end of Finish.
  void Done(std::string_view start = {}) {
    out_.Complete(start);
    if (!deferred_) out_.Commit();
  }
  Output out_;

 private:
  bool deferred_;
};

// The file's size digits at at, where 20 bytes are free.
inline char* PutDigits(char* at, const FileItem& f) {
  std::memcpy(at, f.digits.data(), 20);
  return at + f.digits.size();
}

// The file's name or description (text) at at, as glyphs gives it.
inline char* PutFileText(char* at, const FileItem& f, std::string_view text,
                         const GlyphTable& glyphs) {
  return f.plain ? PutPlainText(at, text) : PutText(at, text, glyphs);
}

// The start of the pages' style: the page's colours in light and dark, its
// text, headings and preformatted text.
std::string_view PageStyleStart();

std::unique_ptr<Page> MakeJsonDocument(const ShortString& name, const RunInfo& info, bool deferred);
std::unique_ptr<Page> MakeHtmlPage(const ShortString& name, const RunInfo& info, bool deferred);
std::unique_ptr<Page> MakeAtomFeed(const ShortString& name, const RunInfo& info, bool deferred);
std::unique_ptr<Page> MakeTextCopy(const ShortString& name, const RunInfo& info, bool deferred);
