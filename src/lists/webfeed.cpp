#include <uuid/uuid.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "lists/newest.h"
#include "lists/webform.h"
#include "lists/weblinks.h"
#include "platform/sys/curdir.h"
#include "run/version.h"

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

// What an entry holds but its date, as the XML holds it.
struct Entry {
  std::string id;    // from the area number, the name and the record's date
  std::string link;  // the href of the file's row on a page, or empty
  std::string text;  // the title, the summary and the content
};

// An Atom feed of the list's files, newest first (lists/newest.h). Each
// entry links to its file's row on the Master page when the run makes one,
// else on the Recent page; relative to the feed's own place, or absolute
// under the outputs' address (--web-url), which gives the feed its "self".
class AtomFeed : public Page {
 public:
  AtomFeed(const ShortString& name, const RunInfo& info, bool deferred)
      : Page(name, deferred), info_(info) {
    page_ = !info.masterPage.empty() ? info.masterPage : info.recentPage;
    if (!info.webUrl.empty() && !page_.empty()) page_ = JoinUrl(info.webUrl, page_);
  }
  void HeaderLine(std::string_view line) override {
    if (author_.empty()) author_ = HeadingWords(line);
  }
  void Area(uint64_t index, uint16_t number, std::string_view areaName) override {
    areaIndex_ = index;
    areaNumber_ = number;
    areaLabel_ = AreaLabel(areaName, index, info_);
    ids_.Area(number);
  }
  void File(const FileItem& f) override {
    if (!entries_.Takes(RankDay(f.dated, f.day, createdDay_), areaIndex_, f.record)) return;
    char rowId[RowIds::kRoom];
    std::string_view id(rowId, static_cast<std::size_t>(ids_.Put(rowId, f.name, f.seen) - rowId));
    Entry e;
    std::string key = std::to_string(areaNumber_);
    key += '\n';
    key += f.name;
    key += '\n';
    key.append(f.dated ? std::string_view(f.iso, 10) : f.fileDate);
    e.id = IdOf(key);
    if (!page_.empty()) {
      AppendUtf8Html(e.link, page_);
      e.link += '#';
      e.link += id;
    }
    std::string name, description;
    AppendText(name, f.name, html_);
    AppendText(description, f.description, html_);
    char sizeText[24];
    std::string_view size(sizeText, static_cast<std::size_t>(PutSizeText(sizeText, f) - sizeText));
    e.text = name + " - " + areaLabel_ + "</title>\n<summary>";
    std::string_view said = Trimmed(description);
    e.text += said;
    if (!said.empty()) e.text += " \u2014 ";
    e.text += size;
    e.text += " \u2014 ";
    e.text += areaLabel_;
    // The details as HTML, escaped once more as the XML's text.
    std::string details = "<p>" + description + "</p>\n<p>Size: ";
    details += size;
    details += " (" + std::to_string(f.size) + " bytes)";
    if (f.mark == SizeMark::kSize) details += ", online";
    details += "<br>\nDate: ";
    details += f.dated ? std::string_view(f.iso, 10) : std::string_view("unknown");
    details += "<br>\nArea: " + areaLabel_ + "</p>";
    e.text += "</summary>\n<content type=\"html\">";
    AppendUtf8Html(e.text, details);
    entries_.Add([&](Entry& kept) { kept = std::move(e); });
  }
  void AreaTotal(const Totals&) override {}
  void Finish(const Totals&) override {
    const auto& entries = entries_.Sorted();
    std::string title = "New files";
    if (!author_.empty()) title += " - " + author_;
    std::string base = info_.webUrl.empty() ? info_.self : JoinUrl(info_.webUrl, "");
    out_.Write(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<feed xmlns=\"http://www.w3.org/2005/Atom\" xml:base=\"");
    Utf8Text(base);
    out_.Write("\">\n<title>");
    Utf8Text(title);
    out_.Write("</title>\n");
    if (!info_.webUrl.empty()) {
      out_.Write("<link rel=\"self\" type=\"application/atom+xml\" href=\"");
      Utf8Text(JoinUrl(info_.webUrl, info_.self));
      out_.Write("\"/>\n");
    }
    out_.Write("<id>");
    std::string path = platform::AbsolutePath(out_.HostPath());  // empty: the path as it is
    out_.Write(IdOf(path.empty() ? out_.HostPath() : path));
    out_.Write("</id>\n<updated>");
    Updated(entries.empty() ? createdDay_ : entries.front().day);
    out_.Write("</updated>\n<author><name>");
    Utf8Text(author_.empty() ? std::string_view("Sysop") : author_);
    out_.Write("</name></author>\n<generator version=\"");
    out_.Write(kProgramVersion);
    out_.Write("\">Pelorin</generator>\n");
    for (const auto& kept : entries) {
      const Entry& e = kept.item;
      out_.Write("<entry>\n<id>");
      out_.Write(e.id);
      out_.Write("</id>\n<updated>");
      Updated(kept.day);
      out_.Write("</updated>\n");
      if (!e.link.empty()) {
        out_.Write("<link rel=\"alternate\" type=\"text/html\" href=\"");
        out_.Write(e.link);
        out_.Write("\"/>\n");
      }
      out_.Write("<title>");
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
  void Updated(uint32_t day) {
    char date[10];
    PutIsoDay(date, day);
    out_.Write({date, sizeof date});
    out_.Write("T00:00:00Z");
  }
  const GlyphTable& html_ = HtmlGlyphs();
  RunInfo info_;
  std::string page_;    // the page the entries link to, or empty
  std::string author_;  // the words of the header text's first line that has any
  uint64_t areaIndex_ = 0;
  uint32_t createdDay_ = IsoDayNumber(info_.created);
  uint16_t areaNumber_ = 0;
  std::string areaLabel_;
  RowIds ids_;
  Newest<Entry> entries_{kMostEntries};
};

}  // namespace

std::unique_ptr<Page> MakeAtomFeed(const ShortString& name, const RunInfo& info, bool deferred) {
  return std::make_unique<AtomFeed>(name, info, deferred);
}
