// One web output being formed: the page, the document or the feed of one
// list, fed item by item in the list's order by the thread that forms it
// (lists/weblist.h), into a block of memory written a block at a time.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "lists/layout.h"
#include "lists/listkind.h"
#include "lists/listoutput.h"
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
  // The name and the description are plain in every table, and may be put
  // with PutPlainText.
  bool plain = false;
  uint16_t record = 0;  // its place in the .dir file, from 0
};

struct RunInfo {
  ListKind listKind = kMasterList;
  char created[10];
  ShortString stamp;
  uint16_t daysRecent = 0;
};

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
