#include "lists/weblist.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "config/config.h"
#include "lists/daynumber.h"
#include "platform/cp437.h"
#include "platform/dosfile.h"
#include "platform/errors.h"
#include "platform/quietthread.h"

WebTargets WebOutputs;

namespace {

// ---- text -------------------------------------------------------------------

// What one code of a text becomes: its glyph in UTF-8 or an escape, at most 7
// bytes. The 8 bytes of an entry are copied at once and the pointer moved on
// by size, so a text needs 8 bytes of room past its end.
struct Glyph {
  char bytes[7];
  uint8_t size;
};
static_assert(sizeof(Glyph) == 8);

struct GlyphTable {
  Glyph glyph[256];
  bool plain[256];  // the code is its own glyph, one byte
  // The printable ASCII codes that are not plain, each repeated in all eight
  // bytes of a word.
  uint64_t special[8];
  int specials;
};

enum class Escapes { kJson, kHtml, kHtmlLines };

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

GlyphTable MakeGlyphs(Escapes escapes) {
  GlyphTable table{};
  for (int code = 0; code < 256; ++code) {
    std::string_view escape;
    if (escapes == Escapes::kJson) {
      if (code == '"') escape = "\\\"";
      if (code == '\\') escape = "\\\\";
    } else {
      if (code == '&') escape = "&amp;";
      if (code == '<') escape = "&lt;";
      if (code == '>') escape = "&gt;";
      if (code == '"') escape = "&quot;";
      if (code == '\'') escape = "&#39;";
      if (code == '\n' && escapes == Escapes::kHtmlLines) escape = "\n";
    }
    std::string glyph = platform::Cp437ToUtf8(static_cast<uint8_t>(code));
    if (escape.empty()) escape = glyph;
    // The glyph table leaves no code below 20h, which a JSON string could
    // not hold as it is.
    char hex[7] = {
        '\\', 'u', '0', '0', "0123456789abcdef"[code >> 4], "0123456789abcdef"[code & 15]};
    if (escapes == Escapes::kJson && static_cast<unsigned char>(escape[0]) < 0x20)
      escape = std::string_view(hex, 6);
    Glyph& g = table.glyph[code];
    std::memcpy(g.bytes, escape.data(), escape.size());
    g.size = static_cast<uint8_t>(escape.size());
    table.plain[code] = escape.size() == 1 && static_cast<unsigned char>(escape[0]) == code;
    if (code >= 0x20 && code < 0x7F && !table.plain[code])
      table.special[table.specials++] = static_cast<uint64_t>(code) * kOnes;
  }
  return table;
}

const GlyphTable kJsonGlyphs = MakeGlyphs(Escapes::kJson);
const GlyphTable kHtmlGlyphs = MakeGlyphs(Escapes::kHtml);
// The header text: a line feed that a line of it holds is a line break there.
const GlyphTable kHeaderGlyphs = MakeGlyphs(Escapes::kHtmlLines);

// The high bit of each byte of the word that may not be plain: codes below
// 20h, 7Fh and above, the table's specials. The lowest flagged byte is exact
// (a borrow only runs upwards, past a byte that is flagged rightly), so the
// first byte that is not plain is found; bytes above it may be flagged wrongly.
uint64_t NotPlain(uint64_t w, const GlyphTable& glyphs) {
  uint64_t flags = w | ((w - 0x20 * kOnes) & ~w);
  uint64_t del = w ^ (0x7F * kOnes);
  flags |= (del - kOnes) & ~del;
  for (int i = 0; i < glyphs.specials; ++i) {
    uint64_t x = w ^ glyphs.special[i];
    flags |= (x - kOnes) & ~x;
  }
  return flags & kHighs;
}

// How many of the n codes at the start are plain, looked at a word at a time
// (the last word padded with plain bytes).
std::size_t PlainRun(const unsigned char* codes, std::size_t n, const GlyphTable& glyphs) {
  std::size_t i = 0;
  while (i < n) {
    std::size_t left = n - i;
    uint64_t w = 'a' * kOnes;
    std::memcpy(&w, codes + i, std::min<std::size_t>(left, 8));
    uint64_t flags = NotPlain(w, glyphs);
    if (!flags) {
      i += std::min<std::size_t>(left, 8);
      continue;
    }
    int bit = std::endian::native == std::endian::little ? std::countr_zero(flags)
                                                         : std::countl_zero(flags);
    i += static_cast<std::size_t>(bit) / 8;
    if (!glyphs.plain[codes[i]]) return i;
    ++i;  // a line feed of the header text
  }
  return n;
}

char* PutText(char* at, std::string_view text, const GlyphTable& glyphs) {
  const auto* codes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t n = text.size(), i = 0;
  // Most texts are plain ASCII, copied a run at a time between the codes
  // that are not.
  for (;;) {
    std::size_t run = PlainRun(codes + i, n - i, glyphs);
    std::memcpy(at, codes + i, run);
    at += run;
    i += run;
    if (i == n) return at;
    const Glyph& g = glyphs.glyph[codes[i++]];
    std::memcpy(at, g.bytes, sizeof g);
    at += g.size;
  }
}

char* Put(char* at, std::string_view s) {
  std::memcpy(at, s.data(), s.size());
  return at + s.size();
}

char* PutNumber(char* at, uint64_t value) { return std::to_chars(at, at + 20, value).ptr; }

void AppendText(std::string& out, std::string_view text, const GlyphTable& glyphs) {
  std::size_t start = out.size();
  out.resize(start + text.size() * sizeof(Glyph));
  char* end = PutText(out.data() + start, text, glyphs);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

// ---- dates ------------------------------------------------------------------

// Whether the two characters at from read as a number 0..99 the way the ages
// read them: leading blanks, then only digits, at least one.
bool YearReadable(std::string_view text, std::size_t from) {
  if (from >= text.size()) return false;
  std::string_view part = text.substr(from, 2);
  std::size_t i = 0;
  while (i < part.size() && part[i] == ' ') ++i;
  if (i == part.size()) return false;
  for (; i < part.size(); ++i)
    if (part[i] < '0' || part[i] > '9') return false;
  return true;
}

int MonthLength(int month, int year) {
  static constexpr int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kLengths[month - 1];
}

void PutDigits(char* at, int value, int count) {
  for (int i = count - 1; i >= 0; --i, value /= 10) at[i] = static_cast<char>('0' + value % 10);
}

void PutIsoDate(char (&iso)[10], int year, int month, int day) {
  PutDigits(iso, year, 4);
  iso[4] = '-';
  PutDigits(iso + 5, month, 2);
  iso[7] = '-';
  PutDigits(iso + 8, day, 2);
}

// ---- output files -----------------------------------------------------------

// One output: formed in a block of memory and written a block at a time
// through a TextWriter (whose own buffer it bypasses), put in place by
// Commit. The first failure is kept, and nothing more is written then.
class Output {
 public:
  static constexpr std::size_t kBlock = 1 << 18;
  static constexpr std::size_t kRoom = 8192;  // the most one item takes, and more

  explicit Output(const ShortString& name) : name_(name), buffer_(new char[kBlock + kRoom]) {
    at_ = buffer_.get();
    error_ = file_.CreateReplacing(name);
  }
  // Where the next item goes; kRoom bytes are free there.
  char* At() {
    if (at_ - buffer_.get() >= static_cast<std::ptrdiff_t>(kBlock)) Flush();
    return at_;
  }
  void Advance(char* end) { at_ = end; }
  void Write(std::string_view text) { Advance(Put(At(), text)); }
  void Commit() {
    Flush();
    if (!error_) error_ = file_.Commit();
  }
  int Error() const { return error_; }
  const ShortString& Name() const { return name_; }

 private:
  void Flush() {
    std::size_t n = static_cast<std::size_t>(at_ - buffer_.get());
    at_ = buffer_.get();
    if (!error_) error_ = file_.Write({buffer_.get(), n});
  }
  dos::TextWriter file_{1};  // every Write goes straight to the file
  ShortString name_;
  std::unique_ptr<char[]> buffer_;
  char* at_ = nullptr;
  int error_ = 0;
};

// What the outputs need of one file line.
struct FileItem {
  std::string_view name;
  std::string_view description;
  uint32_t size = 0;
  SizeMark mark = SizeMark::kSize;
  bool star = false;
  bool dated = false;
  char iso[10];
};

struct RunInfo {
  char created[10];
  ShortString stamp;
  uint16_t daysRecent = 0;
};

// One output being formed, fed item by item in the list's order.
class Page {
 public:
  explicit Page(const ShortString& name) : out_(name) {}
  virtual ~Page() = default;
  virtual void HeaderLine(std::string_view line) = 0;
  virtual void Area(uint64_t index, uint16_t number, std::string_view areaName) = 0;
  virtual void File(const FileItem& f) = 0;
  virtual void AreaTotal(const Totals& area) = 0;
  virtual void Finish(const Totals& total) = 0;  // and Commit
  const Output& out() const { return out_; }

 protected:
  Output out_;
};

// ---- JSON -------------------------------------------------------------------

// One object, streamed: the run's values, "areas" with each area's files and
// totals, the list's totals. One line for each area's start and each file.
class JsonDocument : public Page {
 public:
  JsonDocument(const ShortString& name, const RunInfo& info) : Page(name) {
    char* at = Put(out_.At(), "{\"program\":\"Pelorin\",\"version\":\"1.00b\",\"created\":\"");
    at = Put(at, {info.created, 10});
    at = Put(at, "\",\"days_recent\":");
    at = PutNumber(at, info.daysRecent);
    out_.Advance(Put(at, ",\"areas\":["));
  }
  void HeaderLine(std::string_view) override {}
  void Area(uint64_t index, uint16_t number, std::string_view areaName) override {
    char* at = Put(out_.At(), firstArea_ ? "\n{\"index\":" : ",\n{\"index\":");
    firstArea_ = false;
    firstFile_ = true;
    at = PutNumber(at, index);
    at = Put(at, ",\"number\":");
    at = PutNumber(at, number);
    at = Put(at, ",\"name\":\"");
    at = PutText(at, areaName, kJsonGlyphs);
    out_.Advance(Put(at, "\",\"files\":["));
  }
  void File(const FileItem& f) override {
    static constexpr std::string_view kStatus[] = {"online", "offline", "unvalidated"};
    char* at = Put(out_.At(), firstFile_ ? "\n{\"name\":\"" : ",\n{\"name\":\"");
    firstFile_ = false;
    at = PutText(at, f.name, kJsonGlyphs);
    at = Put(at, "\",\"size\":");
    at = PutNumber(at, f.size);
    at = Put(at, ",\"status\":\"");
    at = Put(at, kStatus[static_cast<int>(f.mark)]);
    if (f.dated) {
      at = Put(at, "\",\"date\":\"");
      at = Put(at, {f.iso, 10});
      at = Put(at, "\",\"recent\":");
    } else {
      at = Put(at, "\",\"date\":null,\"recent\":");
    }
    at = Put(at, f.star ? "true,\"description\":\"" : "false,\"description\":\"");
    at = PutText(at, f.description, kJsonGlyphs);
    out_.Advance(Put(at, "\"}"));
  }
  void AreaTotal(const Totals& area) override {
    out_.Advance(PutTotals(Put(out_.At(), "\n]"), area));
  }
  void Finish(const Totals& total) override {
    char* at = PutTotals(Put(out_.At(), "\n]"), total);
    out_.Advance(Put(at, "\n"));
    out_.Commit();
  }

 private:
  static char* PutTotals(char* at, const Totals& t) {
    at = Put(at, ",\"total_files\":");
    at = PutNumber(at, t.files);
    at = Put(at, ",\"total_bytes\":");
    at = PutNumber(at, t.bytes);
    return Put(at, "}");
  }
  bool firstArea_ = true;
  bool firstFile_ = true;
};

// ---- HTML -------------------------------------------------------------------

constexpr std::string_view kStyle =
    "body{margin:0 auto;max-width:72em;padding:.5em 1em;font:1rem/1.4 system-ui,sans-serif;"
    "color:#111;background:#fff}\n"
    "pre{font:.9rem/1.15 ui-monospace,monospace;overflow-x:auto;margin:0 0 1em}\n"
    "h2{font-size:1.15rem;margin:1.6em 0 .4em;padding-bottom:.15em;border-bottom:2px solid #444}\n"
    ".files{overflow-x:auto}\n"
    "table{border-collapse:collapse;width:100%}\n"
    "th,td{padding:.2em .5em;text-align:left;vertical-align:top;border-bottom:1px solid #ccc}\n"
    "th{border-bottom-color:#444;font-weight:600}\n"
    "td:nth-child(1){font-family:ui-monospace,monospace;white-space:nowrap}\n"
    "th:nth-child(2),td:nth-child(2){text-align:right;white-space:nowrap}\n"
    "td:nth-child(3){white-space:nowrap}\n"
    "td:nth-child(4){font-weight:700}\n"
    ".total{margin:.5em 0 0}\n"
    "footer{margin-top:2em;padding-top:.5em;border-top:2px solid #444}\n"
    ".credit{font-size:.85em;color:#555}\n"
    "@media (max-width:40em){thead{position:absolute;left:-10000px}table,tbody,tr{display:block}"
    "tr{padding:.3em 0;border-bottom:1px solid #ccc}td{display:inline;padding:0 .6em 0 0;border:0}"
    "td:nth-child(5){display:block}}\n"
    "@media print{body{max-width:none;padding:0;font-size:9pt}.files{overflow:visible}"
    "thead{display:table-header-group}tr{break-inside:avoid}h2{break-after:avoid}}\n";

static_assert(kStyle.size() < Output::kRoom);

// One page, streamed: the header text, the date lines, one section per area
// with a table of its files and its total, the grand total. The rows leave
// out the end tags of their cells, which HTML implies.
class HtmlPage : public Page {
 public:
  HtmlPage(const ShortString& name, const RunInfo& info) : Page(name), info_(info) {
    char* at = Put(out_.At(),
                   "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                   "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                   "<meta name=\"generator\" content=\"Pelorin 1.00b\">\n<title>File list, ");
    at = PutText(at, info.stamp, kHtmlGlyphs);
    out_.Advance(Put(at, "</title>\n<style>\n"));
    out_.Write(kStyle);
    out_.Write("</style>\n</head>\n<body>\n<header>\n");
  }
  void HeaderLine(std::string_view line) override {
    // The line break right after <pre> is not part of its text.
    char* at = out_.At();
    if (!inHeader_) at = Put(at, "<pre>\n");
    inHeader_ = true;
    at = PutText(at, line, kHeaderGlyphs);
    out_.Advance(Put(at, "\n"));
  }
  void Area(uint64_t, uint16_t, std::string_view areaName) override {
    StartMain();
    char* at = Put(out_.At(), "<section>\n<h2>");
    at = PutText(at, areaName, kHtmlGlyphs);
    out_.Advance(Put(at, "</h2>\n"));
  }
  void File(const FileItem& f) override {
    if (!inTable_)
      out_.Write(
          "<div class=\"files\"><table>\n<thead><tr><th scope=\"col\">Name</th>"
          "<th scope=\"col\">Size</th><th scope=\"col\">Date</th><th scope=\"col\">New</th>"
          "<th scope=\"col\">Description</th></tr></thead>\n<tbody>\n");
    inTable_ = true;
    char* at = Put(out_.At(), "<tr><td>");
    at = PutText(at, f.name, kHtmlGlyphs);
    at = Put(at, "<td>");
    switch (f.mark) {
      case SizeMark::kSize:
        at = PutNumber(at, f.size);
        break;
      case SizeMark::kOffline:
        at = Put(at, "Offline");
        break;
      case SizeMark::kNotValidated:
        at = Put(at, "NOT Val");
        break;
    }
    at = Put(at, "<td>");
    if (f.dated) at = Put(at, {f.iso, 10});
    at = Put(at, f.star ? "<td>new<td>" : "<td><td>");
    at = PutText(at, f.description, kHtmlGlyphs);
    out_.Advance(Put(at, "</tr>\n"));
  }
  void AreaTotal(const Totals& area) override {
    char* at = out_.At();
    if (inTable_) at = Put(at, "</tbody>\n</table></div>\n");
    inTable_ = false;
    at = Put(at, "<p class=\"total\">Total of ");
    at = PutNumber(at, area.files);
    at = Put(at, " files (");
    at = PutNumber(at, area.bytes);
    out_.Advance(Put(at, " bytes) in this Area</p>\n</section>\n"));
  }
  void Finish(const Totals& total) override {
    StartMain();
    char* at = Put(out_.At(), "</main>\n<footer>\n<p>Total number of files: ");
    at = PutNumber(at, total.files);
    at = Put(at, "<br>\nTotal number of bytes: ");
    at = PutNumber(at, total.bytes);
    at = Put(at, "</p>\n<p class=\"credit\">");
    std::string_view credit = CreditText();
    credit.remove_prefix(std::min(credit.find_first_not_of(' '), credit.size()));
    credit = credit.substr(0, credit.find_last_not_of(' ') + 1);
    at = PutText(at, credit, kHtmlGlyphs);
    out_.Advance(Put(at, "</p>\n</footer>\n</body>\n</html>\n"));
    out_.Commit();
  }

 private:
  // Ends the header text and writes the date lines, before the first area.
  void StartMain() {
    if (inMain_) return;
    inMain_ = true;
    char* at = out_.At();
    if (inHeader_) at = Put(at, "</pre>\n");
    at = Put(at, "<p>This list created ");
    at = PutText(at, info_.stamp, kHtmlGlyphs);
    at = Put(at, "<br>\nFiles marked new are less than ");
    at = PutNumber(at, info_.daysRecent);
    out_.Advance(Put(at, " days old.</p>\n</header>\n<main>\n"));
  }
  RunInfo info_;
  bool inHeader_ = false;
  bool inMain_ = false;
  bool inTable_ = false;
};

// ---- what the list run hands on ---------------------------------------------

// The items, as bytes in blocks: a kind byte and its fixed part, copied with
// memcpy (a header line's bytes follow its size byte).
enum Kind : uint8_t { kHeaderLine, kArea, kFile, kAreaTotal, kFinish };

struct AreaPart {
  uint64_t index;
  uint16_t number;
  uint8_t nameSize;
  char name[sizeof AreaRecord::AreaName.text];
};
struct FilePart {
  uint32_t size;
  SizeMark mark;
  bool star;
  uint8_t nameSize, dateSize, descriptionSize;
  char name[sizeof FileRecord::FileName.text];
  char date[sizeof FileRecord::FileDate.text];
  char description[sizeof FileRecord::Description.text];
};

constexpr std::size_t kMostItem = 1 + 1 + 255;  // a header line; the others take less
static_assert(1 + sizeof(AreaPart) <= kMostItem && 1 + sizeof(FilePart) <= kMostItem);

// The dates of the FileDates met, by their bytes: the files of an area share
// few dates.
class IsoDates {
 public:
  explicit IsoDates(int todayYear) : todayYear_(todayYear) {}
  bool Get(const char (&date)[8], uint8_t size, char (&iso)[10]) {
    uint64_t key;
    std::memcpy(&key, date, sizeof key);
    if (size < 8) key &= ~(~0ull << (8 * size));
    uint64_t mix = (key ^ key >> 29) * 0xBF58476D1CE4E5B9ull;
    Slot& slot = slots_[(mix ^ mix >> 32) & (kSlots - 1)];
    if (slot.key != key || slot.size != size + 1) {
      slot.key = key;
      slot.size = static_cast<uint8_t>(size + 1);
      slot.dated = FileDateToIso({date, size}, todayYear_, slot.iso);
    }
    std::memcpy(iso, slot.iso, sizeof iso);
    return slot.dated;
  }

 private:
  static constexpr std::size_t kSlots = 1024;
  struct Slot {
    uint64_t key = 0;
    uint8_t size = 0;  // + 1; 0 = empty
    bool dated = false;
    char iso[10] = {};
  };
  int todayYear_;
  Slot slots_[kSlots];
};

// Feeds the items of a block to a page; false once the page has failed.
bool Form(Page& page, const char* at, const char* end, IsoDates& dates, bool& finished) {
  while (at < end) {
    auto kind = static_cast<Kind>(*at++);
    switch (kind) {
      case kHeaderLine: {
        auto size = static_cast<uint8_t>(*at++);
        page.HeaderLine({at, size});
        at += size;
        break;
      }
      case kArea: {
        AreaPart a;
        std::memcpy(&a, at, sizeof a);
        at += sizeof a;
        page.Area(a.index, a.number, {a.name, a.nameSize});
        break;
      }
      case kFile: {
        FilePart p;
        std::memcpy(&p, at, sizeof p);
        at += sizeof p;
        FileItem f;
        f.name = {p.name, p.nameSize};
        f.description = {p.description, p.descriptionSize};
        f.size = p.size;
        f.mark = p.mark;
        f.star = p.star;
        f.dated = dates.Get(p.date, p.dateSize, f.iso);
        page.File(f);
        break;
      }
      case kAreaTotal:
      case kFinish: {
        Totals t;
        std::memcpy(&t, at, sizeof t);
        at += sizeof t;
        if (kind == kAreaTotal) {
          page.AreaTotal(t);
        } else {
          page.Finish(t);
          finished = true;
        }
        break;
      }
    }
    if (page.out().Error()) return false;
  }
  return true;
}

// 5 when name is one of the other files that the run writes.
int WrittenFileConflict(const ShortString& name, const ShortString& other) {
  int err = 0;
  dos::FileIdentity target = dos::IdentityOf(name, err);
  if (err || !target.named) return err;
  for (const ShortString& written : {Config.MasterFile.str(), Config.RecentFile.str(),
                                     Config.MasterArc.str(), Config.RecentArc.str(), other}) {
    if (written.empty()) continue;
    dos::FileIdentity id = dos::IdentityOf(written, err);
    if (err) return err;
    if (dos::SameFile(target, id)) return dos::kAccessDenied;
  }
  return dos::kOk;
}

void CheckTarget(const ShortString& name, const ShortString& other, const ReadFiles& read) {
  if (name.empty()) return;
  if (int r = ReadFileConflict(name, read)) RunError(r, name);
  if (int r = WrittenFileConflict(name, other)) RunError(r, name);
}

}  // namespace

bool FileDateToIso(std::string_view fileDate, int todayYear, char (&iso)[10]) {
  FullDate d = FileDateToDate(fileDate, todayYear);
  if (!YearReadable(fileDate, 6) || d.month < 1 || d.month > 12 || d.day < 1 ||
      d.day > MonthLength(d.month, d.year))
    return false;
  PutIsoDate(iso, d.year, d.month, d.day);
  return true;
}

void AppendJsonText(std::string& out, std::string_view text) { AppendText(out, text, kJsonGlyphs); }

void AppendHtmlText(std::string& out, std::string_view text) { AppendText(out, text, kHtmlGlyphs); }

// The list run fills blocks with items and hands each full one to the
// threads of the outputs, one thread for each, which form and write them; a
// few blocks go round, so memory stays the same however long the list is.
// Without the threads the list run forms each full block itself.
struct WebList::Writer {
  static constexpr std::size_t kBlockSize = 1 << 18;
  static constexpr int kBlocks = 4;

  struct Block {
    std::unique_ptr<char[]> bytes{new char[kBlockSize]};
    std::size_t used = 0;
    int readers = 0;  // under mutex
  };

  // One output and the thread that forms it.
  struct Lane {
    std::unique_ptr<Page> page;
    std::unique_ptr<IsoDates> dates;
    std::deque<Block*> queue;         // under mutex
    std::atomic<bool> failed{false};  // once set, the page is left alone
    bool finished = false;
    std::thread thread;
  };

  std::vector<std::unique_ptr<Lane>> lanes;
  std::vector<Block> blocks{kBlocks};
  Block* filling = nullptr;
  bool threaded = false;
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Block*> empty;  // under mutex
  bool abandon = false;       // under mutex

  Writer() {
    for (Block& b : blocks) empty.push_back(&b);
  }
  ~Writer() { Join(true); }

  void StartThreads() {
    try {
      for (auto& lane : lanes)
        lane->thread = platform::StartQuietThread([this, l = lane.get()] { Work(*l); });
      threaded = true;
    } catch (const std::system_error&) {  // the list run forms the blocks itself
      Join(true);
    }
  }

  void Join(bool abandoning) {
    if (abandoning) {
      {
        std::lock_guard lock(mutex);
        abandon = true;
      }
      changed.notify_all();
    }
    for (auto& lane : lanes)
      if (lane->thread.joinable()) lane->thread.join();
  }

  // Room for an item of up to kMostItem bytes.
  char* Room() {
    if (filling && filling->used + kMostItem > kBlockSize) Hand();
    if (!filling) {
      std::unique_lock lock(mutex);
      changed.wait(lock, [this] { return !empty.empty() || AnyFailed(); });
      if (empty.empty()) {  // a lane that failed keeps its blocks
        lock.unlock();
        CheckFailed();
      }
      filling = empty.back();
      empty.pop_back();
      filling->used = 0;
    }
    return filling->bytes.get() + filling->used;
  }
  void Used(char* end) { filling->used = static_cast<std::size_t>(end - filling->bytes.get()); }

  void Hand() {
    Block* block = filling;
    filling = nullptr;
    if (threaded) {
      {
        std::lock_guard lock(mutex);
        block->readers = static_cast<int>(lanes.size());
        for (auto& lane : lanes) lane->queue.push_back(block);
      }
      changed.notify_all();
    } else {
      for (auto& lane : lanes) FormFor(*lane, *block);
      std::lock_guard lock(mutex);
      empty.push_back(block);
    }
    CheckFailed();
  }

  // The end: the last block handed on and formed, the files put in place.
  void End() {
    Join(false);
    CheckFailed();
  }

  bool AnyFailed() const {
    for (auto& lane : lanes)
      if (lane->failed) return true;
    return false;
  }

  // The first output that failed ends the run with its error; a signal that
  // came meanwhile ends it first, as it would the list.
  void CheckFailed() {
    for (auto& lane : lanes) {
      if (!lane->failed) continue;
      platform::CheckSignals();
      RunError(lane->page->out().Error(), lane->page->out().Name());
    }
  }

  void FormFor(Lane& lane, const Block& block) {
    if (lane.failed) return;
    const char* at = block.bytes.get();
    if (!Form(*lane.page, at, at + block.used, *lane.dates, lane.finished)) lane.failed = true;
  }

  // Ends with the last block, or once the lane has failed (the list run then
  // stops at its next block).
  void Work(Lane& lane) {
    while (!lane.finished && !lane.failed) {
      Block* block;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return abandon || !lane.queue.empty(); });
        if (abandon) return;
        block = lane.queue.front();
        lane.queue.pop_front();
      }
      FormFor(lane, *block);
      {
        std::lock_guard lock(mutex);
        if (--block->readers == 0) empty.push_back(block);
      }
      changed.notify_all();
    }
  }
};

std::unique_ptr<WebList> WebList::Start(const platform::Date& today, std::string_view stamp,
                                        uint16_t daysRecent, const ReadFiles& read) {
  if (!WebOutputs.Any()) return nullptr;
  const WebTargets& t = WebOutputs;
  CheckTarget(t.html, t.json, read);
  CheckTarget(t.json, t.html, read);
  std::unique_ptr<WebList> web(new WebList);
  web->writer_ = std::make_unique<Writer>();
  Writer& w = *web->writer_;
  RunInfo info;
  PutIsoDate(info.created, today.year, today.month, today.day);
  info.stamp = ShortString(stamp);
  info.daysRecent = daysRecent;
  for (const ShortString* name : {&t.html, &t.json}) {
    if (name->empty()) continue;
    auto lane = std::make_unique<Writer::Lane>();
    lane->dates = std::make_unique<IsoDates>(today.year);
    if (name == &t.html)
      lane->page = std::make_unique<HtmlPage>(*name, info);
    else
      lane->page = std::make_unique<JsonDocument>(*name, info);
    if (int r = lane->page->out().Error()) RunError(r, *name);
    w.lanes.push_back(std::move(lane));
  }
  w.StartThreads();
  return web;
}

WebList::~WebList() = default;

void WebList::HeaderLine(std::string_view line) {
  char* at = writer_->Room();
  auto size = static_cast<uint8_t>(std::min<std::size_t>(line.size(), 255));
  *at++ = kHeaderLine;
  *at++ = static_cast<char>(size);
  std::memcpy(at, line.data(), size);
  writer_->Used(at + size);
}

void WebList::Area(const AreaRecord& area) {
  AreaPart a;
  a.index = static_cast<uint64_t>(areaIndex_);
  a.number = area.AreaNumber.get();
  a.nameSize = static_cast<uint8_t>(area.AreaName.size());
  std::memcpy(a.name, area.AreaName.text, sizeof a.name);
  char* at = writer_->Room();
  *at++ = kArea;
  std::memcpy(at, &a, sizeof a);
  writer_->Used(at + sizeof a);
}

void WebList::File(const FileRecord& file, std::string_view name, SizeMark mark, bool star) {
  FilePart p;
  p.size = FileSize(file);
  p.mark = mark;
  p.star = star;
  p.nameSize = static_cast<uint8_t>(std::min(name.size(), sizeof p.name));
  p.dateSize = static_cast<uint8_t>(file.FileDate.size());
  p.descriptionSize = static_cast<uint8_t>(file.Description.size());
  std::memcpy(p.name, name.data(), p.nameSize);
  std::memcpy(p.date, file.FileDate.text, sizeof p.date);
  std::memcpy(p.description, file.Description.text, sizeof p.description);
  char* at = writer_->Room();
  *at++ = kFile;
  std::memcpy(at, &p, sizeof p);
  writer_->Used(at + sizeof p);
}

void WebList::AreaTotal(const Totals& area) {
  char* at = writer_->Room();
  *at++ = kAreaTotal;
  std::memcpy(at, &area, sizeof area);
  writer_->Used(at + sizeof area);
}

void WebList::Finish(const Totals& total) {
  char* at = writer_->Room();
  *at++ = kFinish;
  std::memcpy(at, &total, sizeof total);
  writer_->Used(at + sizeof total);
  writer_->Hand();
}

void WebList::Wait() { writer_->End(); }
