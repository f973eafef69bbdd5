// --text and --recent-text: the list's own bytes in UTF-8, for a browser,
// which shows a code page 437 file wrongly: CR and LF as they are, every
// other byte as the glyph the screen shows for it, no byte-order mark.
#include <string_view>

#include "lists/webform.h"

namespace {

class TextCopy : public Page {
 public:
  TextCopy(const ShortString& name, bool deferred) : Page(name, deferred) {}
  void HeaderLine(std::string_view) override {}
  void Area(uint64_t, uint16_t, std::string_view) override {}
  void File(const FileItem&) override {}
  void AreaTotal(const Totals&) override {}
  void Finish(const Totals&) override { Done(); }
  bool TakesListBytes() const override { return true; }
  // A piece of at most kMostListBytes bytes, each at most 8 in UTF-8.
  void ListBytes(std::string_view bytes) override {
    out_.Advance(PutText(out_.At(), bytes, glyphs_));
  }

 private:
  const GlyphTable& glyphs_ = TextGlyphs();
};

}  // namespace

std::unique_ptr<Page> MakeTextCopy(const ShortString& name, const RunInfo&, bool deferred) {
  return std::make_unique<TextCopy>(name, deferred);
}
