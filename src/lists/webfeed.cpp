#include <uuid/uuid.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "lists/webform.h"
#include "platform/sys/curdir.h"

namespace {

// The feed keeps the newest files of the list, so many at most.
constexpr std::size_t kMostEntries = 500;

// The namespace of the feed's name-based ids: this program's own, fixed
// once, so that an id depends on nothing but the name it is made from.
constexpr uuid_t kIdSpace = {0x92, 0xd5, 0x8c, 0x21, 0x8e, 0x45, 0x43, 0x85,
                             0xae, 0x73, 0x27, 0x06, 0xd9, 0xad, 0x59, 0x16};

// "urn:uuid:" and the version 5 id of name.
std::string IdOf(std::string_view name) {
  uuid_t id;
  uuid_generate_sha1(id, kIdSpace, name.data(), name.size());
  char text[37];
  uuid_unparse_lower(id, text);
  return std::string("urn:uuid:") + text;
}

struct Entry {
  char date[10];     // its date, or the list's when it has none or a later one
  uint64_t place;    // in the .dir files' order, whatever the list's
  std::string id;    // from the area number, the name and the record's date
  std::string text;  // title, then the content, as the XML holds them
};

// Whether a goes before b in the feed: the newer first; of one date, the
// one the list shows first.
bool Before(const Entry& a, const Entry& b) {
  int c = std::memcmp(a.date, b.date, sizeof a.date);
  return c != 0 ? c > 0 : a.place < b.place;
}

// An Atom feed of the list's files, newest first. The entries that may
// still be among the first kMostEntries are kept in a heap whose top is the
// last of them, so memory stays the same however long the list is.
class AtomFeed : public Page {
 public:
  AtomFeed(const ShortString& name, const RunInfo& info, bool deferred)
      : Page(name, deferred), info_(info) {}
  void HeaderLine(std::string_view line) override {
    if (author_.empty()) author_ = HeadingWords(line);
  }
  void Area(uint64_t index, uint16_t number, std::string_view areaName) override {
    areaIndex_ = index;
    areaNumber_ = number;
    areaName_ = areaName;
  }
  void File(const FileItem& f) override {
    Entry e;
    // Nothing in the feed is dated after the list ("yyyy-mm-dd" compares
    // as text).
    bool later = f.dated && std::memcmp(f.iso, info_.created, sizeof e.date) > 0;
    std::memcpy(e.date, f.dated && !later ? f.iso : info_.created, sizeof e.date);
    e.place = areaIndex_ << 16 | f.record;
    if (entries_.size() == kMostEntries && !Before(e, entries_.front())) return;
    std::string key = std::to_string(areaNumber_);
    key += '\n';
    key += f.name;
    key += '\n';
    key.append(f.dated ? std::string_view(f.iso, 10) : f.fileDate);
    e.id = IdOf(key);
    AppendText(e.text, f.name, html_);
    e.text += " - ";
    AppendText(e.text, areaName_, html_);
    e.text += "</title>\n<content type=\"text\">";
    AppendText(e.text, f.description, html_);
    e.text += '\n';
    e.text += std::to_string(f.size);
    e.text += f.mark == SizeMark::kOffline        ? " bytes (offline)"
              : f.mark == SizeMark::kNotValidated ? " bytes (not validated)"
                                                  : " bytes";
    if (entries_.size() == kMostEntries) {
      std::pop_heap(entries_.begin(), entries_.end(), Before);
      entries_.back() = std::move(e);
    } else {
      entries_.push_back(std::move(e));
    }
    std::push_heap(entries_.begin(), entries_.end(), Before);
  }
  void AreaTotal(const Totals&) override {}
  void Finish(const Totals&) override {
    std::sort_heap(entries_.begin(), entries_.end(), Before);
    std::string title = "New files";
    if (!author_.empty()) title += " - " + author_;
    out_.Write(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<feed xmlns=\"http://www.w3.org/2005/Atom\">\n<title>");
    Utf8Text(title);
    out_.Write("</title>\n<id>");
    std::string path = platform::AbsolutePath(out_.HostPath());  // empty: the path as it is
    out_.Write(IdOf(path.empty() ? out_.HostPath() : path));
    out_.Write("</id>\n<updated>");
    Updated(entries_.empty() ? info_.created : entries_.front().date);
    out_.Write("</updated>\n<author><name>");
    Utf8Text(author_.empty() ? std::string_view("Sysop") : author_);
    out_.Write("</name></author>\n<generator version=\"1.00b\">Pelorin</generator>\n");
    for (const Entry& e : entries_) {
      out_.Write("<entry>\n<id>");
      out_.Write(e.id);
      out_.Write("</id>\n<updated>");
      Updated(e.date);
      out_.Write("</updated>\n<title>");
      out_.Write(e.text);
      out_.Write("</content>\n</entry>\n");
    }
    out_.Write("</feed>\n");
    Done();
  }

 private:
  void Utf8Text(std::string_view text) {
    std::string escaped;
    AppendUtf8Html(escaped, text);
    out_.Write(escaped);
  }
  void Updated(const char (&date)[10]) {
    out_.Write({date, sizeof date});
    out_.Write("T00:00:00Z");
  }
  const GlyphTable& html_ = HtmlGlyphs();
  RunInfo info_;
  std::string author_;  // the words of the header text's first line that has any
  uint64_t areaIndex_ = 0;
  uint16_t areaNumber_ = 0;
  std::string areaName_;
  std::vector<Entry> entries_;
};

}  // namespace

std::unique_ptr<Page> MakeAtomFeed(const ShortString& name, const RunInfo& info, bool deferred) {
  return std::make_unique<AtomFeed>(name, info, deferred);
}
