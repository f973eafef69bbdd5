/*
 * Streams a list as one JSON object straight into the output's block, without building a tree. The
 * constructor leaves the "areas" array open, each area opens an object with a "files" array, and
 * the totals close them again. Calls must therefore come nested: Area, its files, AreaTotal, and
 * Finish once at the end.
 */
#include <string_view>

#include "lists/webform.h"
#include "run/version.h"

namespace {

// One object, streamed: the run's values, "areas" with each area's files and
// totals, the list's totals. One line for each area's start and each file.
class JsonDocument : public Page {
 public:
  JsonDocument(const ShortString& name, const RunInfo& info, bool deferred) : Page(name, deferred) {
    char* at = Put(out_.At(), "{\"program\":\"Pelorin\",\"version\":\"");
    at = Put(at, kProgramVersion);
    at = Put(at, "\",\"list\":\"");
    at = Put(at, info.list->jsonName);
    at = Put(at, "\",\"created\":\"");
    // The dates are char arrays without a closing zero, so their lengths are given.
    at = Put(at, {info.created, 10});
    at = Put(at, "\",\"generated\":\"");
    at = Put(at, {info.generated, sizeof info.generated});
    at = Put(at, "\",\"days_recent\":");
    at = PutNumber(at, info.daysRecent);
    out_.Advance(Put(at, ",\"areas\":["));
  }
  void HeaderLine(std::string_view) override {}
  void Area(uint64_t index, uint16_t number, std::string_view areaName) override {
    // The comma goes before an item, not after it, because whether another follows is not yet
    // known here.
    char* at = Put(out_.At(), firstArea_ ? "\n{\"index\":" : ",\n{\"index\":");
    firstArea_ = false;
    // Each area has its own array; without this reset, a later area's first file would begin with
    // a comma.
    firstFile_ = true;
    at = PutNumber(at, index);
    at = Put(at, ",\"number\":");
    at = PutNumber(at, number);
    at = Put(at, ",\"name\":\"");
    at = PutText(at, areaName, json_);
    out_.Advance(Put(at, "\",\"files\":["));
  }
  void File(const FileItem& f) override {
    // Each text put has a fixed size (one branch for each), which is copied
    // faster than a text whose size is looked up.
    char* at = out_.At();
    if (firstFile_)
      at = Put(at, "\n{\"name\":\"");
    else
      at = Put(at, ",\n{\"name\":\"");
    firstFile_ = false;
    at = PutFileText(at, f, f.name, json_);
    at = Put(at, "\",\"size\":");
    // Copies 20 bytes but moves on only by the digits: for size 512 it advances 3, and the next
    // text overwrites the rest.
    at = PutDigits(at, f);
    // The status is left without its closing quote, which the date text below supplies in both
    // branches.
    switch (f.mark) {
      case SizeMark::kSize:
        at = Put(at, ",\"status\":\"online");
        break;
      case SizeMark::kOffline:
        at = Put(at, ",\"status\":\"offline");
        break;
      case SizeMark::kNotValidated:
        at = Put(at, ",\"status\":\"unvalidated");
        break;
    }
    if (f.dated) {
      at = Put(at, "\",\"date\":\"");
      at = Put(at, {f.iso, 10});
      at = Put(at, "\",\"recent\":");
    } else {
      at = Put(at, "\",\"date\":null,\"recent\":");
    }
    if (f.star)
      at = Put(at, "true,\"description\":\"");
    else
      at = Put(at, "false,\"description\":\"");
    at = PutFileText(at, f, f.description, json_);
    out_.Advance(Put(at, "\"}"));
  }
  void AreaTotal(const Totals& area) override {
    out_.Advance(PutTotals(Put(out_.At(), "\n]"), area));
  }
  void Finish(const Totals& total) override {
    // Closes "areas", which is a valid empty array when no area came.
    char* at = PutTotals(Put(out_.At(), "\n]"), total);
    out_.Advance(Put(at, "\n"));
    Done();
  }

 private:
  // Starts with a comma and ends with the brace, so it fits after either array's bracket and
  // closes the area's object or the whole document.
  static char* PutTotals(char* at, const Totals& t) {
    at = Put(at, ",\"total_files\":");
    at = PutNumber(at, t.files);
    at = Put(at, ",\"total_bytes\":");
    at = PutNumber(at, t.bytes);
    return Put(at, "}");
  }
  const GlyphTable& json_ = JsonGlyphs();
  bool firstArea_ = true;
  bool firstFile_ = true;
};

}  // namespace

std::unique_ptr<Page> MakeJsonDocument(const ShortString& name, const RunInfo& info,
                                       bool deferred) {
  return std::make_unique<JsonDocument>(name, info, deferred);
}
