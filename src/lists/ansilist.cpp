#include "lists/ansilist.h"

#include <algorithm>
#include <cstring>

#include "lists/sauce.h"
#include "lists/weblist.h"
#include "lists/webtext.h"
#include "platform/dos/cp437.h"
#include "platform/dos/errors.h"

namespace {

constexpr std::size_t kBuffer = 1 << 16;

// The colours, as the PC's ANSI drivers know them: the attribute reset and
// set whole in every code, bright by bold.
constexpr std::string_view kPieceColours[] = {
    "\x1B[0;36m",  // the sysop's header: cyan
    "\x1B[1;37m",  // the title block: white
    "\x1B[1;33m",  // an area's heading: yellow
    "\x1B[0;32m",  // an area's total: green
    "\x1B[1;36m",  // the grand total's frame: light cyan
};
constexpr std::string_view kFileColour = "\x1B[0;37m";    // light grey
constexpr std::string_view kDimmedColour = "\x1B[1;30m";  // offline, not validated: dark grey
constexpr std::string_view kStarColour = "\x1B[1;31m";    // the new mark: light red
constexpr std::string_view kReset = "\x1B[0m";

}  // namespace

std::unique_ptr<AnsiList> AnsiList::Start(const ListRow& list, const ListRequest& request,
                                          const platform::Date& today, const ReadFiles& read,
                                          bool deferred) {
  if (!request.web) return nullptr;
  const WebTargets mine = OfKind(TargetsOf(*request.web, list.kind), OutputKind::kAnsi);
  if (mine.empty()) return nullptr;
  WebList::CheckTarget(mine[0], *request.web, *request.config, read);
  const ShortString& name = mine[0].file;
  std::unique_ptr<AnsiList> ansi(new AnsiList(name, list, today));
  if (int r = ansi->error_) {
    if (deferred) return nullptr;
    RunError(r, name);
  }
  return ansi;
}

AnsiList::AnsiList(const ShortString& name, const ListRow& list, const platform::Date& today)
    : file_(kBuffer), name_(name), list_(list) {
  // CCYYMMDD: the ISO date without its dashes.
  char iso[10];
  PutIsoDate(iso, today.year, today.month, today.day);
  std::memcpy(date_, iso, 4);
  std::memcpy(date_ + 4, iso + 5, 2);
  std::memcpy(date_ + 6, iso + 8, 2);
  error_ = file_.CreateReplacing(name);
}

void AnsiList::Write(std::string_view bytes) {
  if (error_) return;
  size_ += bytes.size();
  error_ = file_.Write(bytes);
}

// The code is written only where the colour changes, or where a piece of
// the list may have changed it with an escape of its own.
void AnsiList::Colour(std::string_view code) {
  if (code == colour_ && !escaped_) return;
  Write(code);
  colour_ = code;
  escaped_ = false;
}

void AnsiList::HeaderLine(std::string_view listed, std::string_view line, bool utf8) {
  if (title_.empty()) title_ = platform::Utf8ToCp437(HeadingWords(WebHeaderLine(line, utf8)));
  Piece(ListPiece::kHeader, listed);
}

void AnsiList::Piece(ListPiece kind, std::string_view bytes) {
  Colour(kPieceColours[static_cast<int>(kind)]);
  Write(bytes);
  lines_ += static_cast<uint64_t>(std::count(bytes.begin(), bytes.end(), '\n'));
  escaped_ |= bytes.find('\x1B') != std::string_view::npos;
}

void AnsiList::FileLine(std::string_view bytes, SizeMark mark, bool star,
                        std::size_t descriptionSize) {
  std::string_view colour = mark == SizeMark::kSize ? kFileColour : kDimmedColour;
  Colour(colour);
  lines_ += static_cast<uint64_t>(std::count(bytes.begin(), bytes.end(), '\n'));
  escaped_ |= bytes.find('\x1B') != std::string_view::npos;
  if (star) {
    // The mark's column: before the description and its CR LF.
    std::size_t at = bytes.size() - 2 - descriptionSize - 1;
    Write(bytes.substr(0, at));
    Write(kStarColour);
    Write(bytes.substr(at, 1));
    Write(colour);
    bytes.remove_prefix(at + 1);
  }
  Write(bytes);
}

int AnsiList::Complete() {
  Write(kReset);
  SauceInfo info;
  info.title = title_;
  if (info.title.empty()) info.title = list_.title;
  info.author = "Sysop";
  std::memcpy(info.date, date_, sizeof date_);
  info.fileSize = size_;
  info.lines = lines_;
  Write(SauceTail(info));
  return error_;
}

int AnsiList::Commit() {
  if (!error_) error_ = file_.Commit();
  return error_;
}
