// The web page and the JSON document of the Master list (--html, --json):
// read back and compared, field by field, with the Master list of the same
// run; the page checked by an HTML5 parser and rendered by a real browser.
#include "lists/weblist.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <variant>
#include <vector>

#include "lists/websize.h"
#include "lists/webtext.h"
#include "lists_fixture.h"
#include "platform/dos/cp437.h"
#include "platform/sys/background.h"
#include "platform/sys/syscalls.h"

namespace {

using fixture::FileData;
using listtest::Site;

// ---- a small JSON reader ----------------------------------------------------

struct Json;
using JsonObject = std::vector<std::pair<std::string, Json>>;  // in the document's order
using JsonArray = std::vector<Json>;

struct Json {
  std::variant<std::nullptr_t, bool, uint64_t, std::string, JsonArray, JsonObject> v;

  bool IsNull() const { return std::holds_alternative<std::nullptr_t>(v); }
  const std::string& Str() const { return std::get<std::string>(v); }
  uint64_t Num() const { return std::get<uint64_t>(v); }
  bool Bool() const { return std::get<bool>(v); }
  const JsonArray& Arr() const { return std::get<JsonArray>(v); }
  const JsonObject& Obj() const { return std::get<JsonObject>(v); }
  const Json& operator[](const std::string& key) const {
    for (const auto& [k, value] : Obj())
      if (k == key) return value;
    throw std::runtime_error("no key " + key);
  }
  std::vector<std::string> Keys() const {
    std::vector<std::string> keys;
    for (const auto& kv : Obj()) keys.push_back(kv.first);
    return keys;
  }
};

// Strict: what RFC 8259 allows, numbers only as the whole non-negative
// integers of 64 bits this program writes; throws on anything else.
class JsonReader {
 public:
  explicit JsonReader(const std::string& text) : s_(text) {}
  Json Document() {
    Json value = Value();
    Space();
    if (at_ != s_.size()) Fail("text after the document");
    return value;
  }

 private:
  [[noreturn]] void Fail(const std::string& why) {
    throw std::runtime_error(why + " at byte " + std::to_string(at_));
  }
  void Space() {
    while (at_ < s_.size() &&
           (s_[at_] == ' ' || s_[at_] == '\n' || s_[at_] == '\r' || s_[at_] == '\t'))
      ++at_;
  }
  bool Eat(char c) {
    Space();
    if (at_ < s_.size() && s_[at_] == c) return ++at_, true;
    return false;
  }
  void Expect(char c) {
    if (!Eat(c)) Fail(std::string("expected ") + c);
  }
  bool Word(const char* w) {
    std::size_t n = std::strlen(w);
    if (s_.compare(at_, n, w) != 0) return false;
    at_ += n;
    return true;
  }
  Json Value() {
    Space();
    if (at_ >= s_.size()) Fail("end of text");
    char c = s_[at_];
    if (c == '{') {
      ++at_;
      JsonObject object;
      if (Eat('}')) return {object};
      do {
        Space();
        std::string key = String();
        Expect(':');
        object.emplace_back(key, Value());
      } while (Eat(','));
      Expect('}');
      return {object};
    }
    if (c == '[') {
      ++at_;
      JsonArray array;
      if (Eat(']')) return {array};
      do array.push_back(Value());
      while (Eat(','));
      Expect(']');
      return {array};
    }
    if (c == '"') return {String()};
    if (Word("null")) return {nullptr};
    if (Word("true")) return {true};
    if (Word("false")) return {false};
    if (c >= '0' && c <= '9') {
      if (c == '0' && at_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[at_ + 1])))
        Fail("leading zero");
      uint64_t n = 0;
      while (at_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[at_]))) {
        uint64_t digit = static_cast<uint64_t>(s_[at_++] - '0');
        if (n > (UINT64_MAX - digit) / 10) Fail("number past 64 bits");
        n = n * 10 + digit;
      }
      if (at_ < s_.size() && (s_[at_] == '.' || s_[at_] == 'e' || s_[at_] == 'E'))
        Fail("not a whole number");
      return {n};
    }
    Fail("not a value");
  }
  static void PutUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  uint32_t Hex4() {
    if (at_ + 4 > s_.size()) Fail("short \\u escape");
    uint32_t c = 0;
    for (int i = 0; i < 4; ++i) {
      char h = s_[at_++];
      c <<= 4;
      if (h >= '0' && h <= '9')
        c |= static_cast<uint32_t>(h - '0');
      else if (h >= 'a' && h <= 'f')
        c |= static_cast<uint32_t>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F')
        c |= static_cast<uint32_t>(h - 'A' + 10);
      else
        Fail("bad \\u escape");
    }
    return c;
  }
  std::string String() {
    if (at_ >= s_.size() || s_[at_] != '"') Fail("expected a string");
    ++at_;
    std::string out;
    for (;;) {
      if (at_ >= s_.size()) Fail("unended string");
      auto c = static_cast<unsigned char>(s_[at_++]);
      if (c == '"') return out;
      if (c < 0x20) Fail("control character in a string");
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      if (at_ >= s_.size()) Fail("unended escape");
      char e = s_[at_++];
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          uint32_t u = Hex4();
          if (u >= 0xD800 && u < 0xDC00) {
            if (!Word("\\u")) Fail("lone surrogate");
            uint32_t low = Hex4();
            if (low < 0xDC00 || low >= 0xE000) Fail("bad surrogate pair");
            u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
          } else if (u >= 0xDC00 && u < 0xE000) {
            Fail("lone surrogate");
          }
          PutUtf8(out, u);
          break;
        }
        default:
          Fail("bad escape");
      }
    }
  }
  const std::string& s_;
  std::size_t at_ = 0;
};

// Whether text is well-formed UTF-8 (no overlong forms, no surrogates).
bool WellFormedUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    int n = -1;  // continuation bytes
    if (c < 0x80)
      n = 0;
    else if (c >= 0xC2 && c < 0xE0)
      n = 1;
    else if (c >= 0xE0 && c < 0xF0)
      n = 2;
    else if (c >= 0xF0 && c < 0xF5)
      n = 3;
    if (n < 0 || i + static_cast<std::size_t>(n) >= text.size()) return false;
    uint32_t u = n == 0 ? c : c & (0x3F >> n);
    for (int k = 1; k <= n; ++k) {
      auto t = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((t & 0xC0) != 0x80) return false;
      u = u << 6 | (t & 0x3F);
    }
    if ((n == 2 && (u < 0x800 || (u >= 0xD800 && u < 0xE000))) ||
        (n == 3 && (u < 0x10000 || u > 0x10FFFF)))
      return false;
    i += static_cast<std::size_t>(n) + 1;
  }
  return true;
}

// ---- the Master list, read back ---------------------------------------------

std::string Utf8(const std::string& cp437) {
  std::string out;
  for (char c : cp437) out += platform::Cp437ToUtf8(static_cast<uint8_t>(c));
  return out;
}

struct ListedFile {
  std::string name, sizeColumn, description;  // as the list holds them
  bool star = false;
};
struct ListedArea {
  std::string name;
  std::vector<ListedFile> files;
  uint64_t files_total = 0, bytes_total = 0;
};
struct ListView {
  std::vector<ListedArea> areas;
  uint64_t files = 0, bytes = 0;
};

uint64_t NumberAfter(const std::string& text, const std::string& label) {
  std::size_t at = text.find(label);
  if (at == std::string::npos) throw std::runtime_error("no " + label + " in " + text);
  return std::stoull(text.substr(at + label.size()));
}

// The Master list's areas (with the double-line frame of the default
// border), file lines and totals.
ListView ReadList(const std::string& list) {
  ListView view;
  std::vector<std::string> lines = listtest::Lines(list);
  bool inArea = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (i > 0 && lines[i - 1].rfind(" \xC9", 0) == 0 && line.rfind(" \xBA ", 0) == 0) {
      view.areas.push_back({line.substr(3, line.size() - 5), {}, 0, 0});
      ++i;  // the frame's bottom line
      inArea = true;
    } else if (line.rfind("> Total of ", 0) == 0) {
      view.areas.back().files_total = NumberAfter(line, "> Total of ");
      view.areas.back().bytes_total = NumberAfter(line, " files (");
      inArea = false;
    } else if (line.rfind("\xBA Total number of files : ", 0) == 0) {
      view.files = NumberAfter(line, "files : ");
      view.bytes = NumberAfter(line, "bytes : ");
    } else if (inArea && !line.empty()) {
      ListedFile f;
      f.name = line.substr(0, line.find_first_of(' ') < 12 ? line.find_first_of(' ') : 12);
      f.sizeColumn = line.substr(12, 8);
      f.sizeColumn.erase(0, f.sizeColumn.find_first_not_of(' '));
      f.star = line[21] == '*';
      f.description = line.substr(22);
      view.areas.back().files.push_back(f);
    }
  }
  return view;
}

// ---- the fixture ------------------------------------------------------------

// What the JSON says of a file that the list does not: its size and date.
struct Expected {
  uint64_t size;
  std::string date;  // "" for null
};

// Today is Monday 4 March 1991. Every kind of file line, area and text.
struct WebSite : Site {
  std::map<std::string, Expected> expected;  // by area name and listed name

  WebSite(uint8_t showOffline, uint8_t showUnval) {
    config.ShowOffline = showOffline;
    config.ShowUnval = showUnval;
    config.MasterHeader.assign("Master.Hdr");
    auto add = [&](const std::string& area, const FileData& f, const std::string& iso) {
      bbs.areas.back().files.push_back(f);
      std::string listed;
      for (char c : f.name)
        if (c != ' ') listed += c;
      expected[area + "/" + listed] = {f.blocks * 128ull, iso};
    };
    AddArea("Utilities & <Tools> \x84\xE1", "UTIL");
    const std::string util = bbs.areas.back().name;
    add(util,
        fixture::ListedFile("NOTES   .TXT", "Notes <b>bold</b> & \"quoted\" 'single'", 16,
                            "03/01/91"),
        "1991-03-01");
    add(util,
        fixture::ListedFile("OFF.ZIP", "Offline: C:\\DOS\\ \"path\"", 2, "02/01/91", 0, false),
        "1991-02-01");
    add(util,
        fixture::ListedFile("UNVAL.ZIP", "Not validated <script>alert(1)</script>", 3, "03/03/91",
                            1),
        "1991-03-03");
    add(util,
        fixture::ListedFile("OFFUNVAL.ZIP", "Offline and not validated", 4, "01/01/90", 1, false),
        "1990-01-01");
    add(util, fixture::ListedFile("Q\"&<'>.ZIP", "A name of specials", 5, "03/04/91"),
        "1991-03-04");
    add(util,
        fixture::ListedFile(
            "GLYPHS.ZIP",
            std::string("\x01\x02\x1F\x7F \x80\xB0\xC9\xCD\xBB \xE1\xFF|\x09|\x0A|\x0D|\x1B[0m ") +
                std::string(1, '\0') + "end",
            6, "12/31/90"),
        "1990-12-31");
    add(util, fixture::ListedFile("BIG.ZIP", "The largest size", 65535, "06/15/41"), "1941-06-15");
    add(util, fixture::ListedFile("EMPTY.ZIP", "No bytes at all", 0, "06/16/41"), "1941-06-16");

    AddArea("Count zero", "ZERO").fileCount = 0;
    bbs.areas.back().extraRecords = 2;

    AddArea("All offline", "GONE");
    add("All offline", fixture::ListedFile("GONE.ZIP", "Gone", 1, "03/02/91", 0, false),
        "1991-03-02");

    AddArea("Not selected", "NOSEL");
    config.AreaFlags[bbs.areas.back().number] = 0;
    bbs.areas.back().files.push_back(fixture::ListedFile("NOSEL.ZIP", "Not listed", 1, "03/01/91"));

    AddArea("Dates", "DATES");
    bbs.areas.back().number = 700;  // number and place differ
    config.AreaFlags[700] = 1;
    const struct {
      const char* date;
      const char* iso;
    } dates[] = {
        {"12/31/99", "1899-12-31"},
        {"01/01/00", "1900-01-01"},
        {"06/15/42", "1942-06-15"},
        {"06/15/93", "1893-06-15"},
        {"02/29/92", "1992-02-29"},
        {"02/29/00", ""},
        {"02/29/91", ""},
        {"13/01/91", ""},
        {"00/10/91", ""},
        {"04/31/91", ""},
        {" 3/ 4/91", "1991-03-04"},
        {"03/04/ 9", "1909-03-04"},
        {"03/04/xx", ""},
        {"03/04/-1", ""},
        {"", ""},
        {"03/04", ""},
        {"3/4/91", ""},
        {"03-05-91", "1991-03-05"},
    };
    int n = 0;
    for (const auto& d : dates)
      add("Dates",
          fixture::ListedFile("D" + std::to_string(n++) + ".ZIP", std::string("Dated ") + d.date, 1,
                              d.date),
          d.iso);
  }

  void Build() {
    Site::Build();
    fixture::WriteFile(root / "Master.Hdr",
                       "\xC9\xCD\xCD\xBB Our <BBS> & \"friends\"\r\n\r\nlone\nfeed\r\n");
  }
};

const std::vector<std::string> kWebRun = {"-M", "-N", "--html=web.html", "--json=web.json"};

const std::vector<std::string> kRootKeys = {"program", "version",     "list",
                                            "created", "generated",   "days_recent",
                                            "areas",   "total_files", "total_bytes"};
const std::vector<std::string> kAreaKeys = {"index", "number",      "name",
                                            "files", "total_files", "total_bytes"};
const std::vector<std::string> kFileKeys = {"name", "size",   "status",
                                            "date", "recent", "description"};

// kind: "master" or "recent".
void CompareJsonWithList(const Json& doc, const ListView& list, const WebSite& site,
                         const std::string& kind = "master") {
  EXPECT_EQ(doc.Keys(), kRootKeys);
  EXPECT_EQ(doc["program"].Str(), "Pelorin");
  EXPECT_EQ(doc["version"].Str(), "1.00b");
  EXPECT_EQ(doc["list"].Str(), kind);
  EXPECT_EQ(doc["created"].Str(), "1991-03-04");
  EXPECT_EQ(doc["generated"].Str(), "1991-03-04T00:00:00+00:00");  // the test's fixed clock
  EXPECT_EQ(doc["days_recent"].Num(), 30u);
  EXPECT_EQ(doc["total_files"].Num(), list.files);
  EXPECT_EQ(doc["total_bytes"].Num(), list.bytes);
  const JsonArray& areas = doc["areas"].Arr();
  ASSERT_EQ(areas.size(), list.areas.size());
  for (std::size_t a = 0; a < areas.size(); ++a) {
    const Json& area = areas[a];
    const ListedArea& listed = list.areas[a];
    SCOPED_TRACE("area " + listed.name);
    EXPECT_EQ(area.Keys(), kAreaKeys);
    EXPECT_EQ(area["name"].Str(), Utf8(listed.name));
    std::size_t place = 0;
    while (site.bbs.areas[place].name != listed.name) ++place;
    EXPECT_EQ(area["index"].Num(), place);
    EXPECT_EQ(area["number"].Num(), site.bbs.areas[place].number);
    EXPECT_EQ(area["total_files"].Num(), listed.files_total);
    EXPECT_EQ(area["total_bytes"].Num(), listed.bytes_total);
    const JsonArray& files = area["files"].Arr();
    ASSERT_EQ(files.size(), listed.files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
      const Json& f = files[i];
      const ListedFile& line = listed.files[i];
      SCOPED_TRACE("file " + line.name);
      EXPECT_EQ(f.Keys(), kFileKeys);
      EXPECT_EQ(f["name"].Str(), Utf8(line.name));
      EXPECT_EQ(f["description"].Str(), Utf8(line.description));
      EXPECT_EQ(f["recent"].Bool(), kind == "recent" || line.star);
      const std::string status = f["status"].Str();
      if (line.sizeColumn == "Offline") {
        EXPECT_EQ(status, "offline");
      } else if (line.sizeColumn == "NOT Val") {
        EXPECT_EQ(status, "unvalidated");
      } else {
        EXPECT_EQ(status, "online");
        EXPECT_EQ(std::to_string(f["size"].Num()), line.sizeColumn);
      }
      const Expected& e = site.expected.at(listed.name + "/" + line.name);
      EXPECT_EQ(f["size"].Num(), e.size);
      if (e.date.empty())
        EXPECT_TRUE(f["date"].IsNull());
      else
        EXPECT_EQ(f["date"].Str(), e.date);
    }
  }
}

// Every combination of the two switches: the JSON holds what the Master list
// shows, and the lists are what they are without the new options.
TEST(WebList, JsonHoldsTheMasterListAndTheListsStayTheSame) {
  for (uint8_t showOffline : {0, 1}) {
    for (uint8_t showUnval : {0, 1}) {
      SCOPED_TRACE(testing::Message()
                   << "offline " << int(showOffline) << " unval " << int(showUnval));
      WebSite site(showOffline, showUnval);
      site.Build();
      ASSERT_EQ(site.Run({"-M", "-N"}).status, 0);
      const std::string master = site.Read("Pelorin.Lst"), recent = site.Read("Pelorin.New");
      listtest::Ended ended = site.Run(kWebRun);
      ASSERT_EQ(ended.status, 0);
      EXPECT_TRUE(ended.told.empty());
      EXPECT_EQ(site.Read("Pelorin.Lst"), master);
      EXPECT_EQ(site.Read("Pelorin.New"), recent);

      const std::string text = site.Read("web.json");
      ASSERT_TRUE(WellFormedUtf8(text));
      Json doc;
      try {
        doc = JsonReader(text).Document();
      } catch (const std::exception& e) {
        FAIL() << e.what();
      }
      ListView list = ReadList(master);
      ASSERT_GE(list.areas.size(), 3u);  // Utilities, All offline, Dates
      CompareJsonWithList(doc, list, site);
      EXPECT_TRUE(WellFormedUtf8(site.Read("web.html")));
    }
  }
}

const std::vector<std::string> kRecentWeb = {"--recent-html=new.html", "--recent-json=new.json",
                                             "--recent-atom=new.atom"};

// The Recent list's outputs hold what it shows, whether they are formed with
// it in the Master run (-M -N) or in a Recent run of their own (-N), and are
// the same bytes both ways; the Master list's outputs stay as they were, but
// for the Master page's links to the Recent outputs.
TEST(WebList, RecentOutputsHoldTheRecentList) {
  for (uint8_t showOffline : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "offline " << int(showOffline));
    WebSite site(showOffline, 1);
    site.config.RecentHeader.assign("Master.Hdr");
    site.Build();
    ASSERT_EQ(site.Run(kWebRun).status, 0);
    const std::string masterPage = site.Read("web.html"), masterDoc = site.Read("web.json");
    std::vector<std::string> both = kWebRun;
    both.insert(both.end(), kRecentWeb.begin(), kRecentWeb.end());
    ASSERT_EQ(site.Run(both).status, 0);
    std::string linked = site.Read("web.html");
    for (const char* link :
         {"<link rel=\"alternate\" type=\"application/atom+xml\" title=\"New files\" "
          "href=\"new.atom\">\n",
          "<a href=\"new.html\">New files</a> \u00B7 ",
          " \u00B7 <a href=\"new.atom\">Atom feed</a>"}) {
      std::size_t at = linked.find(link);
      ASSERT_NE(at, std::string::npos) << link;
      linked.erase(at, std::string_view(link).size());
    }
    EXPECT_EQ(linked, masterPage);
    EXPECT_EQ(site.Read("web.json"), masterDoc);
    // Without a Master page in the run the Recent outputs link only to each
    // other, as in a Recent run of their own.
    both.erase(std::find(both.begin(), both.end(), "--html=web.html"));
    ASSERT_EQ(site.Run(both).status, 0);
    const std::string recent = site.Read("Pelorin.New");
    std::map<std::string, std::string> formed;
    for (const char* name : {"new.html", "new.json", "new.atom"}) formed[name] = site.Read(name);

    std::vector<std::string> alone = {"-N"};
    alone.insert(alone.end(), kRecentWeb.begin(), kRecentWeb.end());
    ASSERT_EQ(site.Run(alone).status, 0);
    EXPECT_EQ(site.Read("Pelorin.New"), recent);
    for (const auto& [name, text] : formed) EXPECT_EQ(site.Read(name), text) << name;

    Json doc;
    try {
      doc = JsonReader(formed["new.json"]).Document();
    } catch (const std::exception& e) {
      FAIL() << e.what();
    }
    ListView list = ReadList(recent);
    ASSERT_GE(list.areas.size(), 2u);
    CompareJsonWithList(doc, list, site, "recent");
  }
}

TEST(WebList, TotalsPastThirtyTwoBits) {
  Site site;
  // 600 records of one name, all found: 600 x 8388480 bytes in each area.
  std::vector<FileData> files(600,
                              fixture::ListedFile("BIG.ZIP", "big", 65535, "01/01/80", 0, false));
  files[0].present = true;
  site.AddArea("First", "BIG").files = files;
  site.AddArea("Second", "BIG").files = files;
  site.Build();
  ASSERT_EQ(site.Run({"-M", "--json=big.json"}).status, 0);
  Json doc = JsonReader(site.Read("big.json")).Document();
  EXPECT_EQ(doc["total_files"].Num(), 1200u);
  EXPECT_EQ(doc["total_bytes"].Num(), 10066176000u);
  EXPECT_EQ(doc["areas"].Arr()[1]["total_bytes"].Num(), 5033088000u);
  EXPECT_NE(site.Read("Pelorin.Lst").find("Total number of bytes : 10066176000"),
            std::string::npos);
}

// The century rule of the ages: the latest year with those digits that is not
// more than one year after today's.
TEST(WebList, FileDatesAsIsoDates) {
  const struct {
    const char* date;
    int todayYear;
    const char* iso;  // "" when not a date
  } cases[] = {
      {"03/04/91", 1991, "1991-03-04"}, {"06/15/92", 1991, "1992-06-15"},
      {"06/15/93", 1991, "1893-06-15"}, {"12/28/75", 2026, "1975-12-28"},
      {"01/01/27", 2026, "2027-01-01"}, {"01/01/28", 2026, "1928-01-01"},
      {"01/01/00", 1999, "2000-01-01"}, {"01/01/01", 1999, "1901-01-01"},
      {"02/29/00", 1930, ""},           {"02/29/00", 2026, "2000-02-29"},
      {"02/29/04", 1980, "1904-02-29"}, {"02/28/01", 2000, "2001-02-28"},
      {"02/29/01", 2000, ""},           {"12/31/99", 2150, "2099-12-31"},
      {"01/32/91", 1991, ""},           {"+1/01/91", 1991, "1991-01-01"},
      {"-1/01/91", 1991, ""},           {"01/01/+9", 1991, ""},
      {"01/01/9", 1991, "1909-01-01"},  {"01/01/", 1991, ""},
      {"00/10/91", 1991, ""},           {"13/10/91", 1991, ""},
      {"04/31/91", 1991, ""},           {"04/00/91", 1991, ""},
  };
  for (const auto& c : cases) {
    char iso[10];
    bool dated = FileDateToIso(c.date, c.todayYear, iso);
    EXPECT_EQ(dated ? std::string(iso, 10) : "", c.iso) << c.date << " in " << c.todayYear;
    // The run's own conversion, which reads most dates straight from their digits.
    dated = IsoDates(c.todayYear).Get(c.date, iso);
    EXPECT_EQ(dated ? std::string(iso, 10) : "", c.iso) << c.date << " in " << c.todayYear;
  }
}

TEST(WebList, TextEscapes) {
  const struct {
    std::string text, json, html;
  } cases[] = {
      {"plain", "plain", "plain"},
      {"<a href=\"x\">&'</a>", "<a href=\\\"x\\\">&'</a>",
       "&lt;a href=&quot;x&quot;&gt;&amp;&#39;&lt;/a&gt;"},
      {"C:\\DOS\\", "C:\\\\DOS\\\\", "C:\\DOS\\"},
      {std::string("\0\x01\x0A\x1F\x7F", 5), " \u263A\u25D9\u25BC\u2302",
       " \u263A\u25D9\u25BC\u2302"},
      {"\x80\xB0\xE1\xFF", "\u00C7\u2591\u00DF\u00A0", "\u00C7\u2591\u00DF\u00A0"},
  };
  for (const auto& c : cases) {
    std::string json, html;
    AppendJsonText(json, c.text);
    AppendHtmlText(html, c.text);
    EXPECT_EQ(json, c.json);
    EXPECT_EQ(html, c.html);
  }
}

// A header reaches the page as the characters it shows: one saved as UTF-8
// as it was written (escaped, without its control characters), one in code
// page 437 as its glyphs. The feed's title and author are the words of the
// first line that has any, without the frame around them.
TEST(WebList, HeaderOnThePageAndInTheFeed) {
  const struct {
    const char* name;
    std::string header, page, feedTitle;
  } cases[] = {
      {"UTF-8",
       "\xEF\xBB\xBF\u2554\u2550\u2550\u2557\n\u2551 DEMO BBS \u2014 "
       "\u201C\u0141\u00F3d\u017A\u201D "
       "\u2551\nCaf\u00E9 \u20AC \u2026 <&> \x1B[1m\tx\x7F\u0085\n",
       "<pre>\n\u2554\u2550\u2550\u2557\n\u2551 DEMO BBS \u2014 \u201C\u0141\u00F3d\u017A\u201D "
       "\u2551\nCaf\u00E9 \u20AC \u2026 &lt;&amp;&gt; [1mx\n</pre>",
       "New files - DEMO BBS \u2014 \u201C\u0141\u00F3d\u017A\u201D"},
      {"code page 437", "\xC9\xCD\xCD\xBB\r\n\xBA DEMO BBS \xBA\r\n\xB0\xDB Caf\x82 \x01\r\n",
       "<pre>\n\u2554\u2550\u2550\u2557\n\u2551 DEMO BBS \u2551\n\u2591\u2588 Caf\u00E9 "
       "\u263A\n</pre>",
       "New files - DEMO BBS"},
      {"no line with a letter", "\xC9\xCD\xCD\xBB\r\n\xDB\xDB 2 \xDB\r\n", "", "New files - 2"},
      {"frame only", "\u2554\u2550\u2557\n   \n\u2591\u2592\u2593\n", "", "New files"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Site site;
    site.config.MasterHeader.assign("Header.Txt");
    site.config.RecentHeader.assign("Header.Txt");
    site.Build();
    fixture::WriteFile(site.root / "Header.Txt", c.header);
    ASSERT_EQ(site.Run({"-M", "-N", "--html=web.html", "--recent-atom=new.atom"}).status, 0);
    EXPECT_NE(site.Read("web.html").find(c.page), std::string::npos) << site.Read("web.html");
    std::string feed = site.Read("new.atom");
    std::string author = c.feedTitle == "New files" ? "Sysop" : c.feedTitle.substr(12);
    EXPECT_NE(feed.find("<title>" + c.feedTitle + "</title>\n<id>"), std::string::npos) << feed;
    EXPECT_NE(feed.find("<author><name>" + author + "</name></author>"), std::string::npos);
  }
}

// The words of a header line for a title.
TEST(WebList, HeadingWords) {
  const struct {
    std::string line, words;
  } cases[] = {
      {"\u2551 DEMO BBS \u2551", "DEMO BBS"},
      {"\u2554\u2550\u2550\u2550\u2557", ""},
      {" \u2591\u2592\u2593 Files \u2588\u00A0", "Files"},
      {"\u2502 A \u2502 B \u2502", "A \u2502 B"},
      {"*** --- ***", ""},
      {"\u25A0 1991 \u25A0", "\u25A0 1991 \u25A0"},
      {"\u2551 \u0141\u00F3d\u017A \u2551", "\u0141\u00F3d\u017A"},
      {"\u2551 \u6587\u4EF6 \u2551", "\u6587\u4EF6"},
      {"\u263A \u2014 \u2665", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(HeadingWords(c.line), c.words) << c.line;
}

// Plain text is looked at and copied sixteen codes at a time: every code at
// every place of texts of every length up to two blocks and a bit, and about
// the ends of a third, reads as it does on its own; and a text is found plain
// for every table (and copied as it is) just when both leave it as it is.
TEST(WebList, TextEscapesAtEveryPlace) {
  auto one = [](void (*append)(std::string&, std::string_view), std::string_view text) {
    std::string whole, each;
    append(whole, text);
    for (char c : text) append(each, std::string_view(&c, 1));
    return whole == each;
  };
  auto plain = [](std::string_view text) {
    std::string json, html, copy(text.size(), '?');
    AppendJsonText(json, text);
    AppendHtmlText(html, text);
    return CopyPlainText(copy.data(), text) == (json == text && html == text) && copy == text;
  };
  std::vector<std::size_t> sizes = {47, 48, 49};
  for (std::size_t size = 1; size <= 34; ++size) sizes.push_back(size);
  for (std::size_t size : sizes) {
    for (std::size_t at = 0; at < size; ++at) {
      for (int code = 0; code < 256; ++code) {
        std::string text(size, 'x');
        text[at] = static_cast<char>(code);
        ASSERT_TRUE(plain(text)) << size << " " << at << " " << code;
        if (size > 9) text[size - 1 - at / 2] = '&';
        ASSERT_TRUE(one(AppendJsonText, text)) << size << " " << at << " " << code;
        ASSERT_TRUE(one(AppendHtmlText, text)) << size << " " << at << " " << code;
      }
    }
  }
}
// ---- the page -----------------------------------------------------------------

// The output of a command, or nullopt when it could not run.
using listtest::Output;
using listtest::Quoted;

// A python3 that has html5lib; "" when there is none.
std::string PythonWithHtml5lib() {
  for (const char* python : {"/usr/bin/python3", "python3"}) {
    int status = -1;
    Output(std::string(python) + " -c 'import html5lib' 2>/dev/null", &status);
    if (status == 0) return python;
  }
  return "";
}

// The HTML5 parser's verdict on a page: "" when it found no parse error.
std::string ParseErrors(const std::string& python, const std::string& path) {
  static const char kScript[] =
      "import sys, html5lib\n"
      "try:\n"
      "    html5lib.HTMLParser(strict=True).parse(open(sys.argv[1], \"rb\"))\n"
      "except Exception as e:\n"
      "    print(\"parse error:\", repr(e))\n";
  return Output(python + " -c " + Quoted(kScript) + " " + Quoted(path) + " 2>&1")
      .value_or("no run");
}

TEST(WebList, PageIsValidHtml5) {
  std::string python = PythonWithHtml5lib();
  if (python.empty()) GTEST_SKIP() << "python3-html5lib is not installed";
  WebSite site(1, 1);
  site.Build();
  ASSERT_EQ(site.Run(kWebRun).status, 0);
  EXPECT_EQ(ParseErrors(python, site.root / "web.html"), "");
  // The parser does find an error when there is one.
  fixture::WriteFile(site.root / "bad.html", "<!DOCTYPE html><title>t</title><p></div>");
  EXPECT_NE(ParseErrors(python, site.root / "bad.html"), "");
}

// What the HTML5 parser finds of a page's index: a line "entry\t<href>\t<the
// entry's text>" for each entry of the index, "id\t<id>" for each element
// with an id, "link\t<href>" for every link and "back" for each link back to
// the index that follows an area's table.
std::vector<std::string> IndexAsParsed(const std::string& python, const std::string& path) {
  static const char kScript[] =
      "import sys, html5lib\n"
      "doc = html5lib.parse(open(sys.argv[1], \"rb\"), namespaceHTMLElements=False)\n"
      "for li in doc.findall(\".//nav/ul/li\"):\n"
      "    a = li.find(\"a\")\n"
      "    print(\"entry\\t%s\\t%s\" % (a.get(\"href\"), \"\".join(li.itertext())))\n"
      "for e in doc.iter():\n"
      "    if e.get(\"id\"): print(\"id\\t\" + e.get(\"id\"))\n"
      "for a in list(doc.iter(\"a\")) + list(doc.iter(\"link\")): print(\"link\\t\" + "
      "a.get(\"href\"))\n"
      "for s in doc.findall(\".//main/section\"):\n"
      "    if s.find(\"p/a\") is not None and s.find(\"p/a\").get(\"href\") == \"#index\": "
      "print(\"back\")\n";
  std::string out =
      Output(python + " -c " + Quoted(kScript) + " " + Quoted(path) + " 2>&1").value_or("no run");
  std::vector<std::string> lines;
  for (std::size_t start = 0, at; (at = out.find('\n', start)) != std::string::npos; start = at + 1)
    lines.push_back(out.substr(start, at - start));
  return lines;
}

const std::vector<std::string> kRunOutputs = {"web.html", "web.json", "new.html", "new.json",
                                              "new.atom"};

// Each page's index names every area of its list, in order, with its number
// of files; each of its links, and each link back to it, leads to an element
// of the page.
TEST(WebList, PagesHaveAnIndexOfTheirAreas) {
  std::string python = PythonWithHtml5lib();
  if (python.empty()) GTEST_SKIP() << "python3-html5lib is not installed";
  WebSite site(1, 1);
  site.Build();
  std::vector<std::string> params = kWebRun;
  params.insert(params.end(), kRecentWeb.begin(), kRecentWeb.end());
  ASSERT_EQ(site.Run(params).status, 0);
  for (auto [page, list] : {std::pair{"web.html", "Pelorin.Lst"}, {"new.html", "Pelorin.New"}}) {
    SCOPED_TRACE(page);
    EXPECT_EQ(ParseErrors(python, site.root / page), "");
    const ListView view = ReadList(site.Read(list));
    std::vector<std::string> expected, entries, links, ids;
    std::size_t backs = 0;
    for (const ListedArea& area : view.areas)
      expected.push_back(Utf8(area.name) + " (" + std::to_string(area.files_total) +
                         (area.files_total == 1 ? " file)" : " files)"));
    for (const std::string& line : IndexAsParsed(python, site.root / page)) {
      std::size_t tab = line.find('\t');
      std::string kind = line.substr(0, tab), rest = line.substr(tab + 1);
      if (kind == "entry") {
        entries.push_back(rest.substr(rest.find('\t') + 1));
        links.push_back(rest.substr(0, rest.find('\t')));
      } else if (kind == "link") {
        links.push_back(rest);
      } else if (kind == "id") {
        ids.push_back(rest);
      } else {
        ASSERT_EQ(line, "back");
        ++backs;
      }
    }
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(backs, view.areas.size());
    for (const std::string& link : links) {
      if (link.rfind("#", 0) == 0) {
        EXPECT_NE(std::find(ids.begin(), ids.end(), link.substr(1)), ids.end()) << link;
      } else {  // another output of the run, beside this one
        EXPECT_EQ(link.find('#'), std::string::npos) << link;
        EXPECT_NE(std::find(kRunOutputs.begin(), kRunOutputs.end(), link), kRunOutputs.end())
            << link;
      }
    }
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
  }
}

// Text as a browser's DOM dump writes it.
std::string AsDomText(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    char c = utf8[i];
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (utf8.compare(i, 2, "\xC2\xA0") == 0)
      out += "&nbsp;", ++i;
    else
      out += c;
  }
  return out;
}

TEST(WebList, PageInABrowserShowsEveryFileLine) {
  int found = -1;
  Output("command -v chromium >/dev/null 2>&1", &found);
  if (found != 0) GTEST_SKIP() << "chromium is not installed";
  WebSite site(1, 1);
  site.Build();
  ASSERT_EQ(site.Run(kWebRun).status, 0);
  const std::string page = site.Read("web.html");
  const ListView list = ReadList(site.Read("Pelorin.Lst"));

  fixture::TempDir profile;
  std::string command =
      "chromium --headless --disable-gpu --disable-quic --no-first-run "
      "--disable-background-networking --disable-component-update --disable-sync "
      "--user-data-dir=" +
      Quoted(profile.path()) + (::geteuid() == 0 ? " --no-sandbox" : "") + " --dump-dom " +
      Quoted("file://" + site.root / "web.html") + " 2>/dev/null";
  int status = -1;
  std::string dom = Output("timeout 120 " + command, &status).value_or("");
  ASSERT_EQ(status, 0) << command;

  // One row for each file line of the list, in its order, with its cells.
  std::regex row(
      "<tr "
      "id=\"[^\"]*\"[^>]*><td>(.*?)</td><td[^>]*>(.*?)</td><td>(.*?)</td><td>(.*?)</td><td>(.*?)"
      "</td></tr>");
  std::vector<std::vector<std::string>> rows;
  for (auto it = std::sregex_iterator(dom.begin(), dom.end(), row); it != std::sregex_iterator();
       ++it)
    rows.push_back({(*it)[1], (*it)[2], (*it)[3], (*it)[4], (*it)[5]});
  std::vector<std::vector<std::string>> expected;
  std::vector<std::string> headings;
  for (const ListedArea& area : list.areas) {
    headings.push_back("\">" + AsDomText(Utf8(area.name)) + " <a class=\"top\" href=\"#index\">");
    for (const ListedFile& f : area.files) {
      const Expected& e = site.expected.at(area.name + "/" + f.name);
      char size[24];
      std::string sizeText = f.sizeColumn == "Offline" ? "Offline"
                             : f.sizeColumn == "NOT Val"
                                 ? "Not validated"
                                 : std::string(size, PutReadableSize(size, e.size));
      expected.push_back({AsDomText(Utf8(f.name)), sizeText, e.date, f.star ? "new" : "",
                          AsDomText(Utf8(f.description))});
    }
  }
  EXPECT_EQ(rows.size(), expected.size());
  EXPECT_EQ(rows, expected);
  for (const std::string& heading : headings)
    EXPECT_NE(dom.find(heading), std::string::npos) << heading;
  EXPECT_NE(dom.find("Total number of files: " + std::to_string(list.files)), std::string::npos);
  EXPECT_NE(dom.find("Total number of bytes: " + std::to_string(list.bytes)), std::string::npos);
  // The header text, its lone line feed a line break.
  EXPECT_NE(
      dom.find(
          "<pre>\u2554\u2550\u2550\u2557 Our &lt;BBS&gt; &amp; \"friends\"\n\nlone\nfeed\n</pre>"),
      std::string::npos);

  // Self-contained: nothing to fetch, nothing to run.
  for (const char* outside : {"<script", "src=", "url(", "@import", "<img", "<iframe"})
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  auto at = [&](std::size_t place, std::string_view text) {
    return page.compare(place, text.size(), text) == 0;
  };
  for (std::size_t p = 0; (p = page.find("<link", p)) != std::string::npos; ++p)
    EXPECT_TRUE(at(p, "<link rel=\"alternate\" ")) << page.substr(p, 40);
  for (std::size_t p = 0; (p = page.find("href=", p)) != std::string::npos; ++p)
    EXPECT_TRUE(at(p, "href=\"#") || at(p, "href=\"web.json\"")) << page.substr(p, 40);
}

using listtest::Chromium;

// At 360 px nothing needs scrolling sideways; at 1280 px the columns of
// both areas' tables begin at the same places, the size right-aligned. The
// page is measured through a copy with a small script added. At 360 px the
// header text wraps; light and dark, after a scroll through the first area
// its heading is still at the top. Screenshots of the page at each width and
// scheme, at its top and scrolled, are kept (in the build tree,
// web-screenshots).
TEST(WebList, PageLayoutInABrowser) {
  fixture::TempDir profile;
  if (Chromium(profile, "").empty()) GTEST_SKIP() << "chromium is not installed";
  Site site;
  const std::string word(60, 'W');
  site.AddArea("Utilities with a name long enough to wrap on a phone", "UTIL").files = {
      fixture::ListedFile("LONGNAME.ZIP", word + " and more", 65535, "03/01/91"),
      fixture::ListedFile("A.ZIP", "short", 1, "03/01/91"),
  };
  for (int i = 0; i < 40; ++i)  // enough to scroll through under the heading
    site.bbs.areas[0].files.push_back(fixture::ListedFile(
        "F" + std::to_string(i) + ".ZIP", "file " + std::to_string(i), 8 * i + 1, "03/01/91"));
  site.AddArea("Games", "GAMES").files = {
      fixture::ListedFile("W.ZIP", std::string(64, 'x') + " and words that wrap", 2, "03/01/91", 0,
                          false),
      fixture::ListedFile("NV.ZIP", "not validated", 2, "03/01/91", 1),
  };
  site.config.ShowOffline = 1;
  site.config.ShowUnval = 1;
  site.config.MasterHeader.assign("Header.Txt");
  site.Build();
  // A header line wider than a phone: it wraps there, no word lost.
  fixture::WriteFile(site.root / "Header.Txt",
                     "\xC9" + std::string(70, '\xCD') +
                         "\xBB\r\n\xBA Demo BBS - the header line "
                         "that is far too wide for a phone to show whole \xBA\r\n");
  ASSERT_EQ(site.Run({"-M", "--html=web.html"}).status, 0);
  // A window is at least 500 px wide: the page is shown in a frame of the
  // width, within a page that measures it.
  static const char kMeasure[] =
      "<!DOCTYPE html>\n<body style=\"margin:0\">\n"
      "<iframe id=\"f\" src=\"web.html\" width=\"%d\" height=\"800\" "
      "style=\"border:0;display:block\"></iframe>\n<pre id=\"measured\"></pre>\n<script>\n"
      "f.onload = () => {\n"
      "  const doc = f.contentDocument, d = doc.documentElement;\n"
      "  const out = [d.scrollWidth, f.contentWindow.innerWidth];\n"
      "  for (const t of doc.querySelectorAll(\"tbody tr:first-child\")) {\n"
      "    const cells = [...t.children].map(c => c.getBoundingClientRect());\n"
      "    out.push(cells.map(r => Math.round(r.left)).join(\",\"));\n"
      "    out.push(cells.map(r => Math.round(r.right)).join(\",\"));\n"
      "  }\n"
      "  const pre = doc.querySelector(\"pre\");\n"
      "  out.push(pre.scrollWidth, pre.clientWidth);\n"
      "  out.push(getComputedStyle(doc.body).backgroundColor.replace(/ /g, \"\"));\n"
      "  if (location.search == \"?top\") return;\n"
      "  doc.querySelectorAll(\"tbody\")[0].rows[30].scrollIntoView();\n"
      "  const h = doc.querySelector(\"section>h2\").getBoundingClientRect();\n"
      "  const up = doc.querySelector(\"section>h2 a\").getBoundingClientRect();\n"
      "  out.push(f.contentWindow.scrollY, Math.round(h.top), Math.round(up.bottom));\n"
      "  measured.textContent = out.join(\" \");\n"
      "};\n</script>\n";
  std::filesystem::create_directories(PELORIN_SCREENSHOTS_DIR);
  for (auto [width, scheme] :
       {std::pair{360, "light"}, {360, "dark"}, {1280, "light"}, {1280, "dark"}}) {
    SCOPED_TRACE(testing::Message() << width << " " << scheme);
    const std::string dark = std::string(scheme) == "dark" ? " --force-dark-mode" : "";
    char wrapper[sizeof kMeasure + 8];
    std::snprintf(wrapper, sizeof wrapper, kMeasure, width);
    fixture::WriteFile(site.root / "measured.html", wrapper);
    std::string size = dark + " --allow-file-access-from-files --window-size=" +
                       std::to_string(std::max(width, 500)) + ",800 ";
    const std::string url = Quoted("file://" + site.root / "measured.html");
    int status = -1;
    std::string dom =
        Output(Chromium(profile, size + "--dump-dom " + url) + " 2>/dev/null", &status)
            .value_or("");
    ASSERT_EQ(status, 0);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(dom, m, std::regex("<pre id=\"measured\">([^<]*)</pre>")));
    std::istringstream measured(m[1].str());
    long scrollWidth = 0, viewport = 0;
    std::string left1, right1, left2, right2;
    long preScroll = 0, preClient = 0, scrolled = 0, headingTop = -1, linkBottom = -1;
    std::string background;
    measured >> scrollWidth >> viewport >> left1 >> right1 >> left2 >> right2 >> preScroll >>
        preClient >> background >> scrolled >> headingTop >> linkBottom;
    EXPECT_EQ(viewport, width);
    EXPECT_LE(scrollWidth, viewport);
    // The header text wraps on a phone; the area's heading, with its link to
    // the index, stays at the top while its rows scroll under it.
    if (width == 360) {
      EXPECT_LE(preScroll, preClient);
    }
    EXPECT_EQ(background, dark.empty() ? "rgb(255,255,255)" : "rgb(18,18,18)");
    EXPECT_GT(scrolled, 400);
    EXPECT_EQ(headingTop, 0);
    EXPECT_GT(linkBottom, 0);
    for (const std::string& rights : {right1, right2}) {  // no cell is cut off either
      std::istringstream each(rights);
      for (std::string right; std::getline(each, right, ',');) EXPECT_LE(std::stol(right), width);
    }
    if (width == 1280) {
      EXPECT_EQ(left1, left2);
      EXPECT_EQ(right1, right2);
    }
    std::string shot = std::string(PELORIN_SCREENSHOTS_DIR) + "/page-" + std::to_string(width) +
                       "-" + scheme + ".png";
    for (const char* at : {"top", "scrolled"}) {
      std::string each = shot.substr(0, shot.size() - 4) + "-" + at + ".png";
      std::filesystem::remove(each);
      const std::string shown = std::string(at) == "top"
                                    ? "file://" + site.root / "measured.html?top"
                                    : "file://" + site.root / "measured.html";
      Output(Chromium(profile, size + "--screenshot=" + Quoted(each) + " " + Quoted(shown)) +
                 " >/dev/null 2>&1",
             &status);
      EXPECT_EQ(status, 0);
      EXPECT_TRUE(fixture::Exists(each)) << each;
    }
  }
}

// ---- the feed -------------------------------------------------------------------

// The feed as an XML parser reads it, checked against the rules of Atom 1.0
// that it must meet; each broken rule gives a line "error ...". Then a line
// "feed\t<title>\t<author>\t<id>\t<updated>\t<self link or \"\">" and one line
// "entry\t<id>\t<updated>\t<title>\t<summary>\t<link>" for each entry, and
// "feedparser <bozo> <entries> <entries with a link>" when a real feed parser
// is at hand.
std::vector<std::string> FeedAsParsed(const std::string& path) {
  static const char kScript[] =
      "import re, sys, xml.etree.ElementTree as ET\n"
      "A = \"{http://www.w3.org/2005/Atom}\"\n"
      "root = ET.parse(sys.argv[1]).getroot()\n"
      "def err(*m): print(\"error\", *m)\n"
      "def one(e, tag, where):\n"
      "    found = e.findall(A + tag)\n"
      "    if len(found) != 1: err(where, tag, len(found))\n"
      "    return found[0].text or \"\" if found else \"\"\n"
      "stamp = re.compile(r\"^\\d{4}-\\d\\d-\\d\\dT00:00:00Z$\")\n"
      "uuid5 = "
      "re.compile(r\"^urn:uuid:[0-9a-f]{8}-[0-9a-f]{4}-5[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"
      "\")\n"
      "if root.tag != A + \"feed\": err(\"root\", root.tag)\n"
      "selfs = [l.get(\"href\") for l in root.findall(A + \"link\") if l.get(\"rel\") == "
      "\"self\"]\n"
      "if len(root.findall(A + \"link\")) != len(selfs) or len(selfs) > 1: err(\"feed link\")\n"
      "title, fid, up = one(root, \"title\", \"feed\"), one(root, \"id\", \"feed\"), one(root, "
      "\"updated\", \"feed\")\n"
      "author = root.findall(A + \"author\")\n"
      "if len(author) != 1: err(\"feed author\", len(author))\n"
      "name = one(author[0], \"name\", \"author\") if author else \"\"\n"
      "if not uuid5.match(fid) or not stamp.match(up): err(\"feed id or updated\", fid, up)\n"
      "print(\"feed\\t%s\\t%s\\t%s\\t%s\\t%s\" % (title, name, fid, up, \"\".join(selfs)))\n"
      "ids = set()\n"
      "for e in root.findall(A + \"entry\"):\n"
      "    i, u, t = one(e, \"id\", \"entry\"), one(e, \"updated\", \"entry\"), one(e, \"title\", "
      "\"entry\")\n"
      "    c = e.findall(A + \"content\")\n"
      "    if len(c) != 1 or c[0].get(\"type\") != \"html\": err(\"content\", i)\n"
      "    s = one(e, \"summary\", \"entry\")\n"
      "    if \"\\n\" in s: err(\"summary of lines\", i)\n"
      "    links = e.findall(A + \"link\")\n"
      "    if len(links) > 1: err(\"entry links\", i)\n"
      "    if not uuid5.match(i) or not stamp.match(u) or i in ids: err(\"entry id or updated\", "
      "i, u)\n"
      "    ids.add(i)\n"
      "    print(\"entry\\t%s\\t%s\\t%s\\t%s\\t%s\" % (i, u, t, s, links[0].get(\"href\") if links "
      "else "
      "\"\"))\n"
      "try:\n"
      "    import feedparser\n"
      "except ImportError:\n"
      "    sys.exit(0)\n"
      "d = feedparser.parse(sys.argv[1])\n"
      "print(\"feedparser\", int(bool(d.bozo)), len(d.entries), len([e for e in d.entries if "
      "e.get(\"link\")]))\n";
  std::string out = Output("/usr/bin/python3 -c " + Quoted(kScript) + " " + Quoted(path) + " 2>&1")
                        .value_or("error no run");
  std::vector<std::string> lines;
  for (std::size_t start = 0, at; (at = out.find('\n', start)) != std::string::npos; start = at + 1)
    lines.push_back(out.substr(start, at - start));
  return lines;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t at; (at = line.find('\t', start)) != std::string::npos; start = at + 1)
    fields.push_back(line.substr(start, at - start));
  fields.push_back(line.substr(start));
  return fields;
}

struct FeedView {
  std::vector<std::string> feed;                  // title, author, id, updated, self
  std::vector<std::vector<std::string>> entries;  // id, updated, title, summary, link
  std::size_t linked = 0;                         // entries that the feed parser gives a link
};

FeedView ReadFeed(const std::string& path) {
  FeedView view;
  bool readByParser = false;
  for (const std::string& line : FeedAsParsed(path)) {
    std::vector<std::string> f = Fields(line);
    if (f[0] == "feed") {
      view.feed.assign(f.begin() + 1, f.end());
    } else if (f[0] == "entry") {
      view.entries.emplace_back(f.begin() + 1, f.end());
    } else if (line.rfind("feedparser ", 0) == 0) {
      readByParser = true;
      std::vector<std::string> words;
      std::istringstream in(line);
      for (std::string w; in >> w;) words.push_back(w);
      if (words.size() != 4) {
        ADD_FAILURE() << line;
        continue;
      }
      EXPECT_EQ(words[1] + " " + words[2], "0 " + std::to_string(view.entries.size())) << line;
      view.linked = std::stoul(words[3]);
    } else {
      ADD_FAILURE() << line;
    }
  }
  if (!readByParser)
    std::printf("python3-feedparser is not installed: the feed is not read by it\n");
  return view;
}

bool HavePython() {
  int status = -1;
  Output("/usr/bin/python3 -c 'import xml.etree.ElementTree' 2>/dev/null", &status);
  return status == 0;
}

// Today is Monday 4 March 1991. Newest first by date; a file of no date
// takes the list's; of one date, the list's order. Titles and authors from
// the Recent header's first line that has words, without its frame.
TEST(WebList, FeedFollowsTheAtomRules) {
  if (!HavePython()) GTEST_SKIP() << "python3 is not installed";
  Site site;
  site.config.RecentHeader.assign("Recent.Hdr");
  site.config.ShowOffline = 1;
  site.AddArea("Utilities", "UTIL").files = {
      fixture::ListedFile("OLD.ZIP", "Too old", 1, "01/01/91"),
      fixture::ListedFile("FEB.ZIP", "From February", 2, "02/20/91"),
      fixture::ListedFile("TODAY.ZIP", "Made today & <now>", 3, "03/04/91"),
      fixture::ListedFile("NODATE.ZIP", "No date", 4, "13/45/91"),
      fixture::ListedFile("GONE.ZIP", "Offline", 5, "03/01/91", 0, false),
  };
  site.AddArea("Games", "GAMES").files = {
      fixture::ListedFile("CHESS.ZIP", "Chess", 6, "03/04/91"),
      fixture::ListedFile("GO.ZIP", "Go \xE1", 7, "03/01/91"),
  };
  site.Build();
  fixture::WriteFile(site.root / "Recent.Hdr", "   \r\n  Our <BBS> \xC9\xCD  \r\nsecond\r\n");
  const std::vector<std::string> run = {"-M", "-N", "--recent-atom=new.atom"};
  ASSERT_EQ(site.Run(run).status, 0);
  FeedView first = ReadFeed(site.root / "new.atom");
  ASSERT_EQ(first.feed.size(), 5u);
  EXPECT_EQ(first.feed[4], "");  // no self without --web-url
  EXPECT_EQ(first.feed[0], "New files - Our <BBS>");
  EXPECT_EQ(first.feed[1], "Our <BBS>");
  EXPECT_EQ(first.feed[3], "1991-03-04T00:00:00Z");
  std::vector<std::vector<std::string>> shown;
  for (const auto& e : first.entries) shown.push_back({e[2], e[1], e[3], e[4]});
  // No page is made: no entry links anywhere.
  const std::vector<std::vector<std::string>> expected = {
      {"TODAY.ZIP - Utilities", "1991-03-04T00:00:00Z",
       "Made today & <now> \u2014 384 B \u2014 Utilities", ""},
      {"NODATE.ZIP - Utilities", "1991-03-04T00:00:00Z", "No date \u2014 512 B \u2014 Utilities",
       ""},
      {"CHESS.ZIP - Games", "1991-03-04T00:00:00Z", "Chess \u2014 768 B \u2014 Games", ""},
      {"GONE.ZIP - Utilities", "1991-03-01T00:00:00Z", "Offline \u2014 Offline \u2014 Utilities",
       ""},
      {"GO.ZIP - Games", "1991-03-01T00:00:00Z", "Go \u00DF \u2014 896 B \u2014 Games", ""},
      {"FEB.ZIP - Utilities", "1991-02-20T00:00:00Z", "From February \u2014 256 B \u2014 Utilities",
       ""},
  };
  EXPECT_EQ(shown, expected);

  // The next night, one file more: one entry more, every other one as it was.
  site.bbs.areas[1].files.push_back(fixture::ListedFile("NEW.ZIP", "New", 8, "03/05/91"));
  site.Build();
  fixture::WriteFile(site.root / "Recent.Hdr", "Our BBS\r\n");
  ASSERT_EQ(site.Run(run, {1991, 3, 5, 2}).status, 0);
  FeedView next = ReadFeed(site.root / "new.atom");
  ASSERT_EQ(next.entries.size(), first.entries.size() + 1);
  EXPECT_EQ(next.feed[2], first.feed[2]);
  EXPECT_EQ(next.feed[3], "1991-03-05T00:00:00Z");
  // The file of no date takes the new date, and comes first in the list.
  EXPECT_EQ(next.entries[0][2], "NODATE.ZIP - Utilities");
  EXPECT_EQ(next.entries[1][2], "NEW.ZIP - Games");
  EXPECT_EQ(next.entries[1][1], "1991-03-05T00:00:00Z");
  std::vector<std::string> before, after;
  for (const auto& e : first.entries)
    if (e[2] != "NODATE.ZIP - Utilities") before.push_back(e[0]);
  for (const auto& e : next.entries)
    if (e[2] != "NODATE.ZIP - Utilities" && e[2] != "NEW.ZIP - Games") after.push_back(e[0]);
  EXPECT_EQ(after, before);
  // A file of no date keeps its id though it takes each night's date.
  auto idOf = [](const FeedView& v, const std::string& title) {
    for (const auto& e : v.entries)
      if (e[2] == title) return e[0];
    return std::string();
  };
  EXPECT_EQ(idOf(next, "NODATE.ZIP - Utilities"), idOf(first, "NODATE.ZIP - Utilities"));
  EXPECT_EQ(next.feed[1], "Our BBS");
}

// No header: the feed's title and author say so; no file: no entry, and the
// list's date.
TEST(WebList, FeedWithoutHeaderOrFiles) {
  if (!HavePython()) GTEST_SKIP() << "python3 is not installed";
  Site site;
  site.AddArea("Utilities", "UTIL").files = {fixture::ListedFile("OLD.ZIP", "Old", 1, "01/01/90")};
  site.Build();
  ASSERT_EQ(site.Run({"-N", "--recent-atom=new.atom"}).status, 0);
  FeedView feed = ReadFeed(site.root / "new.atom");
  ASSERT_EQ(feed.feed.size(), 5u);
  EXPECT_EQ(feed.feed[0], "New files");
  EXPECT_EQ(feed.feed[1], "Sysop");
  EXPECT_EQ(feed.feed[3], "1991-03-04T00:00:00Z");
  EXPECT_TRUE(feed.entries.empty());
}

// Today is 4 March 2026. Two-digit years lie at most a year ahead, so a file
// of 1975 or 1936 is old (not starred, not in the feed) and one of 2027 is
// recent; no entry and not the feed is dated after the list: a file dated
// later takes the list's date, among the files of that date in list order.
TEST(WebList, FeedWithFutureDatedFiles) {
  if (!HavePython()) GTEST_SKIP() << "python3 is not installed";
  Site site;
  site.AddArea("Utilities", "UTIL").files = {
      fixture::ListedFile("MARCH.ZIP", "#march", 1, "03/01/26"),
      fixture::ListedFile("NEXTYEAR.ZIP", "#next year", 1, "01/01/27"),
      fixture::ListedFile("OLD75.ZIP", "#old", 1, "12/28/75"),
      fixture::ListedFile("OLD36.ZIP", "#ninety years", 1, "03/04/36"),
      fixture::ListedFile("TOMORROW.ZIP", "#tomorrow", 1, "03/05/26"),
      fixture::ListedFile("TODAY.ZIP", "#today", 1, "03/04/26"),
  };
  site.Build();
  const platform::Date today{2026, 3, 4, 3};
  ASSERT_EQ(site.Run({"-M", "-N", "--recent-atom=new.atom"}, today).status, 0);
  std::vector<std::string> starred;
  for (const std::string& line : listtest::FileLines(site.Read("Pelorin.Lst")))
    if (line.substr(20, 2) == " *") starred.push_back(line.substr(0, line.find(' ')));
  EXPECT_EQ(starred,
            (std::vector<std::string>{"MARCH.ZIP", "NEXTYEAR.ZIP", "TOMORROW.ZIP", "TODAY.ZIP"}));
  FeedView feed = ReadFeed(site.root / "new.atom");
  ASSERT_EQ(feed.feed.size(), 5u);
  EXPECT_EQ(feed.feed[3], "2026-03-04T00:00:00Z");
  std::vector<std::vector<std::string>> shown;
  for (const auto& e : feed.entries) shown.push_back({e[2], e[1]});
  const std::vector<std::vector<std::string>> expected = {
      {"NEXTYEAR.ZIP - Utilities", "2026-03-04T00:00:00Z"},
      {"TOMORROW.ZIP - Utilities", "2026-03-04T00:00:00Z"},
      {"TODAY.ZIP - Utilities", "2026-03-04T00:00:00Z"},
      {"MARCH.ZIP - Utilities", "2026-03-01T00:00:00Z"},
  };
  EXPECT_EQ(shown, expected);
}

// Of many new files the feed keeps the 500 newest, the first 500 in the
// order of dates and then of the list.
TEST(WebList, FeedKeepsTheNewestFiveHundred) {
  if (!HavePython()) GTEST_SKIP() << "python3 is not installed";
  Site site;
  struct Listed {
    int age;
    std::string title;
  };
  std::vector<Listed> listed;
  for (int a = 0; a < 3; ++a) {
    std::vector<FileData> files;
    for (int i = 0; i < 300; ++i) {
      int age = (i * 7 + a * 3) % 29;
      std::string name = "F" + std::to_string(a) + "_" + std::to_string(i) + ".ZIP";
      files.push_back(fixture::ListedFile(name, "File", 1,
                                          listtest::DateBefore(listtest::kMonday4March1991, age)));
      listed.push_back({age, name + " - Area " + std::to_string(a)});
    }
    site.AddArea("Area " + std::to_string(a), "AREA" + std::to_string(a)).files = files;
  }
  site.Build();
  ASSERT_EQ(site.Run({"-M", "-N", "--recent-atom=new.atom"}).status, 0);
  std::stable_sort(listed.begin(), listed.end(),
                   [](const Listed& x, const Listed& y) { return x.age < y.age; });
  FeedView feed = ReadFeed(site.root / "new.atom");
  ASSERT_EQ(feed.entries.size(), 500u);
  for (std::size_t i = 0; i < 500; ++i) ASSERT_EQ(feed.entries[i][2], listed[i].title) << i;
}

// ---- sizes, titles, names, the newest files and the links ---------------------

// Sizes in 1024-based units; the page's title and heading name the BBS from
// its header's first line with words, or say which list it is.
TEST(WebList, ReadableSizesAndTitles) {
  const struct {
    uint64_t bytes;
    const char* text;
  } sizes[] = {
      {0, "0 B"},
      {512, "512 B"},
      {1023, "1023 B"},
      {1024, "1.0 KB"},
      {10188, "9.9 KB"},
      {10189, "10 KB"},
      {92416, "90 KB"},
      {1022975, "999 KB"},
      {1048000, "1.0 MB"},
      {7858944, "7.5 MB"},
      {8388480, "8.0 MB"},
      {4294967295, "4.0 GB"},
      {10066176000, "9.4 GB"},
      {UINT64_MAX, "16 EB"},
  };
  for (const auto& c : sizes) {
    char text[24];
    EXPECT_EQ(std::string(text, PutReadableSize(text, c.bytes)), c.text) << c.bytes;
  }
  const struct {
    std::string header;
    platform::Date today;
    std::string master, recent;
  } titles[] = {
      {"\xC9\xCD\xCD\xBB\r\n\xBA Demo BBS \xBA\r\n",
       {2026, 12, 23, 3},
       "Demo BBS \u2014 all files, 23 December 2026",
       "Demo BBS \u2014 new files, 23 December 2026"},
      {"", listtest::kMonday4March1991, "All files, 4 March 1991", "New files, 4 March 1991"},
      {"Tom & Jerry's <BBS>\r\n", listtest::kMonday4March1991,
       "Tom &amp; Jerry&#39;s &lt;BBS&gt; \u2014 all files, 4 March 1991",
       "Tom &amp; Jerry&#39;s &lt;BBS&gt; \u2014 new files, 4 March 1991"},
  };
  for (const auto& c : titles) {
    SCOPED_TRACE(c.master);
    Site site;
    site.AddArea("Area", "AREA").files = {fixture::ListedFile("A.ZIP", "a", 1, "03/01/91")};
    if (!c.header.empty()) {
      site.config.MasterHeader.assign("Header.Txt");
      site.config.RecentHeader.assign("Header.Txt");
    }
    site.Build();
    if (!c.header.empty()) fixture::WriteFile(site.root / "Header.Txt", c.header);
    ASSERT_EQ(site.Run({"-M", "-N", "--html=web.html", "--recent-html=new.html"}, c.today).status,
              0);
    for (auto [page, title] : {std::pair{"web.html", c.master}, {"new.html", c.recent}}) {
      const std::string text = site.Read(page);
      EXPECT_NE(text.find("<title>" + title + "</title>"), std::string::npos) << page;
      EXPECT_NE(text.find("<h1>" + title + "</h1>"), std::string::npos) << page;
    }
  }
}

// Areas of one name are told apart by their place in the area file (the
// Areas screen's number, the JSON's index), in the index and the heading.
TEST(WebList, RepeatedAreaNamesShowTheirIndex) {
  Site site;
  for (const char* name : {"Sysop Tools", "Games", "Sysop Tools", "Sysop Tools"})
    site.AddArea(name, std::string(name).substr(0, 5) + std::to_string(site.bbs.areas.size()))
        .files = {fixture::ListedFile("A.ZIP", "a", 1, "03/01/91")};
  site.Build();
  ASSERT_EQ(site.Run({"-M", "--html=web.html"}).status, 0);
  const std::string page = site.Read("web.html");
  std::vector<std::string> index, headings;
  std::regex entry("<li><a href=\"#area-\\d+\">([^<]*)</a>"),
      heading("<h2 id=\"area-\\d+\">([^<]*) <a");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), entry);
       it != std::sregex_iterator(); ++it)
    index.push_back((*it)[1]);
  for (auto it = std::sregex_iterator(page.begin(), page.end(), heading);
       it != std::sregex_iterator(); ++it)
    headings.push_back((*it)[1]);
  const std::vector<std::string> expected = {"Sysop Tools (area 0)", "Games",
                                             "Sysop Tools (area 2)", "Sysop Tools (area 3)"};
  EXPECT_EQ(index, expected);
  EXPECT_EQ(headings, expected);
}

// The Recent page opens with the 50 newest files of all its areas: by the
// feed's dates (a later date or none counts as the list's), of one date in
// the list's order; each links to its file's row.
TEST(WebList, NewestFilesOnTheRecentPage) {
  Site site;
  struct Listed {
    int age;
    uint64_t place;
    std::string name;
  };
  std::vector<Listed> listed;
  for (int a = 0; a < 3; ++a) {
    std::vector<FileData> files;
    for (int i = 0; i < 30; ++i) {
      int age = (i * 7 + a * 5) % 20 - 2;  // -2 and -1: dated after the list
      std::string name = "F" + std::to_string(a) + "_" + std::to_string(i) + ".ZIP";
      std::string date = age < 0 ? listtest::DateBefore(listtest::kMonday4March1991, -age + 400)
                                 : listtest::DateBefore(listtest::kMonday4March1991, age);
      if (age < 0) date = "03/0" + std::to_string(4 - age) + "/91";  // after today
      if (i == 13) date = "99/99/91", age = 0;                       // no date
      files.push_back(fixture::ListedFile(name, "File " + name, 1, date));
      listed.push_back({std::max(age, 0), listed.size(), name});
    }
    site.AddArea("Area " + std::to_string(a), "AREA" + std::to_string(a)).files = files;
  }
  site.Build();
  ASSERT_EQ(site.Run({"-N", "--recent-html=new.html"}).status, 0);
  std::stable_sort(listed.begin(), listed.end(),
                   [](const Listed& x, const Listed& y) { return x.age < y.age; });
  const std::string page = site.Read("new.html");
  std::size_t from = page.find("<section id=\"newest\""), to = page.find("</section>", from);
  ASSERT_NE(from, std::string::npos);
  const std::string table = page.substr(from, to - from);
  EXPECT_NE(table.find("<h2 id=\"newest-heading\">Newest files</h2>"), std::string::npos);
  std::vector<std::string> names;
  std::regex row("<tr><td><a href=\"#([^\"]+)\">([^<]*)</a>");
  for (auto it = std::sregex_iterator(table.begin(), table.end(), row);
       it != std::sregex_iterator(); ++it) {
    names.push_back((*it)[2]);
    EXPECT_NE(page.find("<tr id=\"" + (*it)[1].str() + "\"><td>" + (*it)[2].str() + "<td"),
              std::string::npos)
        << (*it)[1];
  }
  ASSERT_EQ(names.size(), 50u);
  for (std::size_t i = 0; i < 50; ++i) EXPECT_EQ(names[i], listed[i].name) << i;
}

// Each entry links to its file's row: on the Master page when the run makes
// one, else on the Recent page; relative to the feed's place, or under
// --web-url, which gives the feed its "self" too. The pages and the feed
// are in directories of their own.
TEST(WebList, FeedEntriesLinkToTheirRows) {
  if (!HavePython()) GTEST_SKIP() << "python3 is not installed";
  const struct {
    bool masterPage;
    std::string url, page, self;
  } cases[] = {
      {true, "", "../Pages/web.html", ""},
      {false, "", "../Pages/new.html", ""},
      {true, "https://bbs.example/pub/feeds", "https://bbs.example/pub/Pages/web.html",
       "https://bbs.example/pub/feeds/new.atom"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    Site site;
    site.AddArea("Utilities", "UTIL").files = {
        fixture::ListedFile("NEW.ZIP", "New", 1, "03/01/91"),
        fixture::ListedFile("NEW.ZIP", "Again", 1, "03/02/91"),
        fixture::ListedFile("A&B.ZIP", "Specials", 1, "03/03/91")};
    site.Build();
    fixture::MakeDirs(site.root / "Pages");
    fixture::MakeDirs(site.root / "feeds");
    std::vector<std::string> params = {"-M", "-N", "--recent-html=PAGES\\new.html",
                                       "--recent-atom=FEEDS\\new.atom"};
    if (c.masterPage) params.push_back("--html=PAGES\\web.html");
    if (!c.url.empty()) params.push_back("--web-url=" + c.url);
    ASSERT_EQ(site.Run(params).status, 0);
    FeedView feed = ReadFeed(site.root / "feeds/new.atom");
    ASSERT_EQ(feed.entries.size(), 3u);
    EXPECT_EQ(feed.feed[4], c.self);
    if (feed.linked) {  // read by the feed parser
      EXPECT_EQ(feed.linked, 3u);
    }
    const std::string page =
        site.Read(std::string("Pages/") + (c.masterPage ? "web.html" : "new.html"));
    for (const auto& e : feed.entries) {
      const std::string& link = e[4];
      ASSERT_EQ(link.substr(0, link.find('#')), c.page) << link;
      EXPECT_NE(page.find("<tr id=\"" + link.substr(link.find('#') + 1) + "\">"), std::string::npos)
          << link;
    }
    EXPECT_NE(feed.entries[0][4], feed.entries[1][4]);  // the same name twice
    EXPECT_NE(site.Read("feeds/new.atom")
                  .find("<feed xmlns=\"http://www.w3.org/2005/Atom\" xml:base=\"" +
                        (c.url.empty() ? "new.atom" : c.url + "/") + "\">"),
              std::string::npos);
  }
}

// Links between the outputs of a run in several directories: each page's
// links to the other outputs name files of the run, and the rows' ids are
// the same in a second run.
TEST(WebList, LinksBetweenOutputsInTheirDirectories) {
  Site site;
  site.AddArea("Utilities", "UTIL").files = {fixture::ListedFile("A.ZIP", "a", 1, "03/01/91")};
  site.Build();
  fixture::MakeDirs(site.root / "www/new files");
  const std::vector<std::string> params = {"-M",
                                           "-N",
                                           "--html=WWW\\files.html",
                                           "--json=WWW\\files.json",
                                           "--recent-html=WWW\\NEW FILES\\new.html",
                                           "--recent-json=WWW\\NEW FILES\\new.json",
                                           "--recent-atom=WWW\\NEW FILES\\new.atom"};
  ASSERT_EQ(site.Run(params).status, 0);
  const struct {
    const char* page;
    std::set<std::string> hrefs;
  } cases[] = {
      {"www/files.html", {"new%20files/new.html", "files.json", "new%20files/new.atom"}},
      {"www/new files/new.html", {"../files.html", "new.json", "new.atom"}},
  };
  for (const auto& c : cases) {
    const std::string page = site.Read(c.page);
    std::set<std::string> hrefs;
    std::regex href("href=\"([^\"#][^\"]*)\"");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), href);
         it != std::sregex_iterator(); ++it)
      hrefs.insert((*it)[1]);
    EXPECT_EQ(hrefs, c.hrefs) << c.page;
    EXPECT_NE(page.find("<link rel=\"alternate\" type=\"application/atom+xml\""),
              std::string::npos);
  }
  const std::string first = site.Read("www/files.html");
  ASSERT_EQ(site.Run(params).status, 0);
  EXPECT_EQ(site.Read("www/files.html"), first);
}

// ---- the command line and the run's rules ---------------------------------------

TEST(WebList, RefusedWithoutAMasterBatchRun) {
  const struct {
    std::vector<std::string> params;
    bool config;
    std::string told;
  } cases[] = {
      {{"--html=web.html"}, true, "add -M"},
      {{"-N", "--json=web.json"}, true, "add -M"},
      {{"-M", "--html"}, true, "--html needs a file name"},
      {{"-M", "--json="}, true, "--json needs a file name"},
      {{"-M", "--json=web.json"}, false, "configuration file PELORIN.CFG not found"},
      {{"--recent-atom=new.atom"}, true, "add -N"},
      {{"-M", "--recent-json=new.json"}, true, "add -N"},
      {{"--text=list.txt"},
       true,
       "--html, --json, --text, --ansi, --stats-html and --stats-json are written with the Master "
       "list"},
      {{"-M", "--recent-text=new.txt"},
       true,
       "--recent-atom, --recent-text and --recent-ansi are written"},
      {{"-N", "--recent-html="}, true, "--recent-html needs a file name"},
      {{"-N", "--recent-atom=new.atom"}, false, "configuration file PELORIN.CFG not found"},
      {{"--ansi=list.ans"}, true, "add -M"},
      {{"-N", "--stats-json=stats.json"}, true, "add -M"},
      {{"-M", "--recent-ansi=new.ans"}, true, "add -N"},
      {{"-M", "--stats-html"}, true, "--stats-html needs a file name"},
      {{"-M", "--ansi=list.ans"}, false, "configuration file PELORIN.CFG not found"},
      {{"-M", "--html=www\\" + std::string(252, 'a')},
       true,
       "--html names a file of 256 characters, more than 255"},
      {{"-N", "--recent-atom=new.atom", "--web-url=ftp://bbs.example/"}, true, "--web-url needs"},
      {{"-N", "--web-url=https://"}, true, "--web-url needs"},
      {{"-N", "--web-url=files/"}, true, "--web-url needs"},
      {{"-N", "--web-url=https://bbs.example/a b/"}, true, "--web-url needs"},
      {{"-N", "--web-url=https://bbs.example/\"><x>"}, true, "--web-url needs"},
      {{"-N", "--web-url=https://bbs.example/?q"}, true, "--web-url needs"},
      {{"-N", "--web-url"}, true, "--web-url needs"},
      {{"-M", "-N", "--html=files.html", "--web-url=https://bbs.example/"},
       true,
       "--web-url gives the Atom feed its links: add --recent-atom"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.told);
    Site site;
    site.AddArea("Area", "AREA").files = {fixture::ListedFile("A.ZIP", "a", 1, "03/01/91")};
    site.Build();
    if (!c.config) std::filesystem::remove(site.root / "PELORIN.CFG");
    std::vector<std::string> before = fixture::ListDir(site.root.path());
    listtest::Ended ended = site.Run(c.params);
    EXPECT_EQ(ended.status, 1);
    ASSERT_EQ(ended.told.size(), 1u);
    EXPECT_NE(ended.told[0].find(c.told), std::string::npos) << ended.told[0];
    EXPECT_EQ(fixture::ListDir(site.root.path()), before);
  }
}

TEST(WebList, OptionSpellings) {
  Site site;
  site.AddArea("Area", "AREA").files = {fixture::ListedFile("A.ZIP", "a", 1, "03/01/91")};
  site.Build();
  ASSERT_EQ(site.Run({"-m", "--HTML=one.html", "--html=two.html"}).status, 0);
  EXPECT_FALSE(fixture::Exists(site.root / "one.html"));
  EXPECT_TRUE(fixture::Exists(site.root / "two.html"));
  // A DOS name: its directory found whatever its case.
  fixture::MakeDirs(site.root / "www");
  ASSERT_EQ(site.Run({"-M", "--json=WWW\\Files.Json"}).status, 0);
  EXPECT_TRUE(fixture::Exists(site.root / "www/Files.Json"));
}

// A web output never takes the place of a file that the run reads or writes
// besides it; a failure leaves every previous file whole.
TEST(WebList, TargetsThatAreRefusedOrFail) {
  const struct {
    std::vector<std::string> params;
    int status;
    std::string told;
  } cases[] = {
      {{"--html=STATUS.DAT"}, 5, "STATUS.DAT"},
      {{"--json=uploads.dat"}, 5, "uploads.dat"},
      {{"--json=AREA.DIR"}, 5, "AREA.DIR"},
      {{"--html=pelorin.cfg"}, 5, "pelorin.cfg"},
      {{"--html=Pelorin.Lst"}, 5, "Pelorin.Lst"},
      {{"--json=PELORIN.NEW"}, 5, "PELORIN.NEW"},
      {{"--html=web.html", "--json=WEB.HTML"}, 5, "web.html"},
      {{"--html=web.html", "--json=NODIR\\web.json"}, 3, "NODIR\\web.json"},
      {{"--recent-atom=uploads.dat"}, 5, "uploads.dat"},
      {{"--recent-html=Pelorin.Lst"}, 5, "Pelorin.Lst"},
      {{"--recent-json=pelorin.zip"}, 5, "pelorin.zip"},
      {{"--html=web.html", "--recent-atom=WEB.HTML"}, 5, "web.html"},
      {{"--recent-html=new.html", "--recent-json=NEW.HTML"}, 5, "new.html"},
      {{"--ansi=uploads.dat"}, 5, "uploads.dat"},
      {{"--recent-ansi=Pelorin.Lst"}, 5, "Pelorin.Lst"},
      {{"--stats-json=AREA.DIR"}, 5, "AREA.DIR"},
      {{"--stats-html=web.html", "--html=WEB.HTML"}, 5, "WEB.HTML"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.told);
    Site site;
    site.AddArea("Area", "AREA").files = {fixture::ListedFile("A.ZIP", "a", 1, "03/01/91")};
    site.Build();
    fixture::WriteFile(site.root / "Pelorin.Lst", "previous list");
    fixture::WriteFile(site.root / "web.html", "previous page");
    std::map<std::string, std::string> before;
    for (const std::string& name : fixture::ListDir(site.root.path()))
      if (!std::filesystem::is_directory(site.root / name)) before[name] = site.Read(name);
    std::vector<std::string> params = c.params;
    params.insert(params.begin(), {"-M", "-N"});
    listtest::Ended ended = site.Run(params);
    EXPECT_EQ(ended.status, c.status);
    ASSERT_EQ(ended.told.size(), 1u);
    EXPECT_NE(ended.told[0].find("file: " + c.told), std::string::npos) << ended.told[0];
    std::map<std::string, std::string> after;
    for (const std::string& name : fixture::ListDir(site.root.path()))
      if (!std::filesystem::is_directory(site.root / name)) after[name] = site.Read(name);
    EXPECT_EQ(after, before);
  }
}

// The writes of one JSON document fail as on a full disk.
std::string FailedDocumentStart;
ssize_t FullDiskForJson(int fd, const void* bytes, std::size_t size) {
  const std::string& start = FailedDocumentStart;
  if (size >= start.size() && std::memcmp(bytes, start.data(), start.size()) == 0) {
    errno = ENOSPC;
    return -1;
  }
  return sys::RealCalls().write(fd, bytes, size);
}

// The run stops with 101 and the previous document stays, also when the
// Recent list's was formed in the Master run (and then once more, on its
// own). No temporary file is left.
TEST(WebList, WriteFailureKeepsThePreviousDocument) {
  const struct {
    std::string list, file;
  } cases[] = {{"master", "web.json"}, {"recent", "new.json"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Site site;
    site.AddArea("Area", "AREA").files = {fixture::ListedFile("A.ZIP", "a", 1, "03/01/91")};
    site.Build();
    fixture::WriteFile(site.root / c.file, "previous document");
    std::vector<std::string> before = fixture::ListDir(site.root.path());
    FailedDocumentStart = "{\"program\":\"Pelorin\",\"version\":\"1.00b\",\"list\":\"" + c.list;
    ASSERT_TRUE(sys::SetCall("write", FullDiskForJson));
    listtest::Ended ended = site.Run({"-M", "-N", "--html=web.html", "--json=web.json",
                                      "--recent-json=new.json", "--recent-atom=new.atom"});
    sys::ResetCalls();
    EXPECT_EQ(ended.status, 101);
    ASSERT_EQ(ended.told.size(), 1u);
    EXPECT_NE(ended.told[0].find("file: " + c.file), std::string::npos) << ended.told[0];
    EXPECT_EQ(site.Read(c.file), "previous document");
    if (c.list == "recent") {  // the Master run went on to its end
      EXPECT_TRUE(fixture::Exists(site.root / "Pelorin.Lst"));
      EXPECT_EQ(site.Read("web.json").rfind("{", 0), 0u);
    }
    std::vector<std::string> after = fixture::ListDir(site.root.path());
    // The lists are put in place before their outputs, each output on its own.
    for (const char* made : {"web.html", "web.json", "new.atom", "Pelorin.Lst", "Pelorin.New"}) {
      after.erase(std::remove(after.begin(), after.end(), made), after.end());
      before.erase(std::remove(before.begin(), before.end(), made), before.end());
    }
    EXPECT_EQ(after, before);
  }
}

// A directory "RO" that may not be written, as on a file system mounted
// read-only.
int ReadOnlyRo(int dirFd, const char* path, int mode, int flags) {
  char link[4096];
  ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(dirFd)).c_str(), link, sizeof link);
  std::string dir(link, n > 0 ? static_cast<std::size_t>(n) : 0);
  if ((mode & W_OK) && dir.size() >= 3 && dir.substr(dir.size() - 3) == "/RO") {
    errno = EROFS;
    return -1;
  }
  return sys::RealCalls().faccessat(dirFd, path, mode, flags);
}

// Every place the run will write is checked before the Master list is
// written: a Recent output, the Recent list or an archive whose directory is
// missing or read-only stops the run with nothing replaced or left behind.
TEST(WebList, OutputPlacesCheckedBeforeTheMasterList) {
  const struct {
    const char* what;
    std::vector<std::string> options;
    const char* recentFile;
    const char* recentArc;
    int status;
    const char* file;
  } cases[] = {
      {"a feed in a missing directory",
       {"--recent-atom=NODIR\\new.atom"},
       "",
       "",
       3,
       "NODIR\\new.atom"},
      {"a document in a read-only directory",
       {"--recent-json=RO\\new.json"},
       "",
       "",
       5,
       "RO\\new.json"},
      {"a Master page in a read-only directory",
       {"--html=RO\\web.html"},
       "",
       "",
       5,
       "RO\\web.html"},
      {"the Recent list in a missing directory",
       {},
       "NODIR\\Pelorin.New",
       "",
       3,
       "NODIR\\Pelorin.New"},
      {"the Recent archive in a read-only directory", {}, "", "RO\\New.Zip", 5, "RO\\New.Zip"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Site site;
    site.AddArea("Area", "AREA").files = {fixture::ListedFile("A.ZIP", "a", 1, "03/01/91")};
    site.config.ArchiveCmd.assign("cp %2 %1");
    if (*c.recentFile) site.config.RecentFile.assign(c.recentFile);
    if (*c.recentArc) site.config.RecentArc.assign(c.recentArc);
    site.Build();
    fixture::MakeDirs(site.root / "RO");
    fixture::WriteFile(site.root / "Pelorin.Lst", "previous list");
    fixture::WriteFile(site.root / "Pelorin.New", "previous recent list");
    std::vector<std::string> before = fixture::ListDir(site.root.path());
    std::vector<std::string> params = {"-M", "-N"};
    params.insert(params.end(), c.options.begin(), c.options.end());
    ASSERT_TRUE(sys::SetCall("faccessat", ReadOnlyRo));
    listtest::Ended ended = site.Run(params);
    sys::ResetCalls();
    EXPECT_EQ(ended.status, c.status);
    EXPECT_EQ(ended.told, std::vector<std::string>{
                              std::string(c.status == 3 ? "Runtime error 3 (Path not found)"
                                                        : "Runtime error 5 (File access denied)") +
                              ", file: " + c.file});
    EXPECT_EQ(site.Read("Pelorin.Lst"), "previous list");
    EXPECT_EQ(site.Read("Pelorin.New"), "previous recent list");
    EXPECT_EQ(fixture::ListDir(site.root.path()), before);
    EXPECT_TRUE(fixture::ListDir(site.root / "RO").empty());
  }
}

// A web output over a file that a record of a selected area names (a file
// callers download) is refused as one over a file the run reads; outputs
// beside the download files, or over a file no selected area's record
// names, are written.
TEST(WebList, OutputOverADownloadFileIsRefused) {
  const struct {
    const char* option;
    int status;
  } cases[] = {
      {"--html=FILES\\AREA\\A.ZIP", 5},         // a file the area lists
      {"--recent-json=files\\area\\b.zip", 5},  // one it names, offline, any case
      {"--json=FILES\\AREA\\files.json", 0},    // beside them
      {"--html=FILES\\OTHER\\C.ZIP", 0},        // named by an area not selected
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    Site site;
    site.AddArea("Area", "AREA").files = {
        fixture::ListedFile("A.ZIP", "a", 1, "03/01/91"),
        fixture::ListedFile("B.ZIP", "b", 1, "03/01/91", 0, false)};
    site.AddArea("Other", "OTHER").files = {fixture::ListedFile("C.ZIP", "c", 1, "03/01/91")};
    site.config.AreaFlags[site.bbs.areas[1].number] = 0;
    site.Build();
    const std::string download = site.Read("FILES/AREA/A.ZIP");
    listtest::Ended ended = site.Run({"-M", "-N", c.option});
    EXPECT_EQ(ended.status, c.status);
    EXPECT_EQ(site.Read("FILES/AREA/A.ZIP"), download);
    EXPECT_EQ(fixture::Exists(site.root / "Pelorin.Lst"), c.status == 0);
    if (c.status) {
      std::string name = std::string(c.option).substr(std::string(c.option).find('=') + 1);
      EXPECT_EQ(ended.told, std::vector<std::string>{
                                name + " is a file callers download: area 0 (Area) lists it\n" +
                                "Runtime error 5 (File access denied), file: " + name});
    }
  }
}

// An output refused by the program's own rule, not by the system's (which
// would let root write there), says why before the report: a file callers
// download, a file the run reads, another output of the run.
TEST(WebList, RefusedOutputsSayWhy) {
  const struct {
    std::vector<std::string> params;
    std::string refused, why;
  } cases[] = {
      {{"-M", "-N", "--html=FILES\\AREA\\A.ZIP"},
       "FILES\\AREA\\A.ZIP",
       "is a file callers download: area 1 (Games) lists it"},
      {{"-M", "--json=uploads.dat"}, "uploads.dat", "is a file this run reads"},
      {{"-M", "--json=LINK.DAT"}, "LINK.DAT", "is a file this run reads (status.dat)"},
      {{"-M", "--orphans=UPLOADS.DAT"}, "UPLOADS.DAT", "is a file this run reads"},
      {{"-M", "--html=same.txt", "--json=SAME.TXT"},
       "same.txt",
       "is also the --json= output of this run"},
      {{"-M", "--html=PELORIN.LST"}, "PELORIN.LST", "is also the Master list"},
      {{"-M", "--json=new.zip"}, "new.zip", "is also the Recent list's archive"},
      {{"-M", "--html=web.html", "--orphans=WEB.HTML"},
       "WEB.HTML",
       "is also the --html= output of this run"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params.back());
    Site site;
    site.AddArea("Sysop", "SYSOP");
    site.AddArea("Games", "AREA").files = {fixture::ListedFile("A.ZIP", "a", 1, "03/01/91")};
    site.Build();
    std::filesystem::create_symlink("status.dat", site.root / "link.dat");
    listtest::Ended ended = site.Run(c.params);
    EXPECT_EQ(ended.status, 5);
    EXPECT_EQ(ended.told,
              std::vector<std::string>{c.refused + " " + c.why + "\n" +
                                       "Runtime error 5 (File access denied), file: " + c.refused});
    EXPECT_FALSE(fixture::Exists(site.root / "Pelorin.Lst"));
  }
}

// The Master run's Background ends before the Recent list's outputs formed
// with it are complete (a run cut short): it stops their threads rather
// than waiting for blocks that never come, and the outputs are dropped.
TEST(WebList, FormersStoppedByTheirBackgroundDropTheirOutputs) {
  fixture::TempDir root;
  fixture::WriteFile(root / "new.json", "previous document");
  fixture::ChangeDir cd(root.path());
  platform::HeadlessHost host(false);
  platform::SetHost(&host);
  WebTargets targets;
  SetWebTarget(targets, *FindWebFormat("--recent-json"), ShortString("new.json"));
  ConfigRecord config{};
  config.DaysRecent.set(14);
  std::vector<AreaEntry> areas(kMaxAreas);
  ListRequest request;
  request.config = &config;
  request.areas = areas;
  request.web = &targets;
  std::unique_ptr<WebList> web;
  {
    platform::Background background({});
    uint64_t started = platform::Background::Started();
    web = WebList::Start(RowOf(kRecentList), request, listtest::kMonday4March1991,
                         "Monday, March 4, 1991", ReadFiles{}, true);
    ASSERT_TRUE(web);
    EXPECT_EQ(platform::Background::Started(), started + 1);
    web->HeaderLine("a header line", false);
  }
  EXPECT_FALSE(web->Settle());
  web.reset();
  platform::SetHost(nullptr);
  EXPECT_EQ(fixture::ReadFile(root / "new.json"), "previous document");
}

// A run large enough that its lists are written on threads of their own:
// its web outputs, formed on threads of theirs and each past the size from
// which a list is written behind, come out whole beside the lists.
TEST(WebList, OutputsOfARunWhoseListsAreWrittenOnThreads) {
  Site site;
  site.config.ShowOffline = 1;
  constexpr int kAreas = 4, kFiles = 15000;  // more than 8 MiB of .dir files
  static_assert(uint64_t{kAreas} * kFiles * kDirRecordSize >= platform::Background::kWritersFrom);
  for (int a = 0; a < kAreas; ++a) {
    auto& area = site.AddArea("Area " + std::to_string(a), "AREA" + std::to_string(a));
    area.files.resize(kFiles);
    for (int i = 0; i < kFiles; ++i) {
      FileData& f = area.files[static_cast<std::size_t>(i)];
      f.name = "F" + std::to_string(a) + "X" + std::to_string(i) + ".ZIP";
      f.description = "A file of area " + std::to_string(a) + ", one of many";
      f.date = listtest::DateBefore(listtest::kMonday4March1991, i % 60);
    }
  }
  site.Build();
  listtest::Ended ended =
      site.Batch({"-M", "-N", "--html=web.html", "--json=web.json", "--recent-html=new.html",
                  "--recent-json=new.json", "--recent-atom=new.atom"});
  ASSERT_EQ(ended.status, 0);
  EXPECT_TRUE(ended.told.empty());
  for (const char* page : {"web.html", "new.html"}) {
    std::string text = site.Read(page);
    ASSERT_GT(text.size(), 8u) << page;
    EXPECT_EQ(text.substr(text.size() - 8), "</html>\n") << page;
  }
  EXPECT_GT(site.Read("web.html").size(), std::size_t{4} << 20);
  std::string json = site.Read("web.json");
  EXPECT_NE(json.find("\"total_files\":" + std::to_string(kAreas * kFiles)), std::string::npos);
  EXPECT_NE(site.Read("new.atom").find("</feed>"), std::string::npos);
}

}  // namespace
