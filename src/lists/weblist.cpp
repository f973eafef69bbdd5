#include "lists/weblist.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

#include "lists/ownoutputs.h"
#include "lists/webform.h"
#include "lists/weblinks.h"
#include "platform/dos/dosfile.h"
#include "platform/dos/errors.h"
#include "platform/sys/background.h"

namespace {

// ---- what the list run hands on ---------------------------------------------

// The items, as bytes in blocks: a kind byte and its fixed part, copied with
// memcpy (a header line's UTF-8 bytes follow its two size bytes).
enum Kind : uint8_t { kHeaderLine, kArea, kFile, kAreaTotal, kFinish, kListBytes };

constexpr std::size_t kDigitsRoom = 20;
constexpr std::size_t Padded(std::size_t size) { return (size + 15) / 16 * 16; }

struct AreaPart {
  uint64_t index;
  uint16_t number;
  uint8_t nameSize;
  char name[sizeof AreaRecord::AreaName.text];
};
// With what both outputs need formed once: the date, the size's digits, and
// whether the name and the description are plain in every table (and so
// copied as they are, 16 bytes at a time: their places are padded for it).
// The texts are read where they lie in the block.
struct FileHead {
  uint32_t size;
  SizeMark mark;
  bool star;
  bool dated;
  bool plain;
  uint8_t nameSize, dateSize, descriptionSize, digitsSize;
  char iso[10];
  uint16_t record;
  uint32_t seen;
  uint32_t day;
};
struct FilePart {
  FileHead head;
  char digits[kDigitsRoom];
  char name[Padded(sizeof FileRecord::FileName.text)];
  char date[sizeof FileRecord::FileDate.text];
  char description[Padded(sizeof FileRecord::Description.text)];
};

// A header line: 255 characters of up to 4 bytes; the others take less.
constexpr std::size_t kMostHeaderLine = 255 * 4;
static_assert(kMostListBytes == kMostHeaderLine);
constexpr std::size_t kMostItem = 1 + 2 + kMostHeaderLine;
static_assert(1 + sizeof(AreaPart) <= kMostItem && 1 + sizeof(FilePart) <= kMostItem);

// The digits of a size column (the list's eight columns, blanks before the
// digits) at digits; their number. A blank is the byte whose 10h bit is
// clear; the last column is always a digit.
uint8_t TakeDigits(char* digits, uint64_t column) {
  constexpr uint64_t kDigitBits = 0x1010101010101010ull;
  int blanks = std::countr_zero(column & kDigitBits) / 8;
  uint64_t shown = column >> (8 * blanks);
  std::memcpy(digits, &shown, sizeof shown);
  return static_cast<uint8_t>(8 - blanks);
}

// Feeds the items of a block to a page; false once the page has failed.
bool Form(Page& page, const char* at, const char* end, bool& finished) {
  while (at < end) {
    auto kind = static_cast<Kind>(*at++);
    switch (kind) {
      case kHeaderLine:
      case kListBytes: {
        uint16_t size;
        std::memcpy(&size, at, sizeof size);
        at += sizeof size;
        if (kind == kHeaderLine)
          page.HeaderLine({at, size});
        else
          page.ListBytes({at, size});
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
        FileHead h;
        std::memcpy(&h, at, sizeof h);
        const char* part = at;
        at += sizeof(FilePart);
        FileItem f;
        f.name = {part + offsetof(FilePart, name), h.nameSize};
        f.description = {part + offsetof(FilePart, description), h.descriptionSize};
        f.fileDate = {part + offsetof(FilePart, date), h.dateSize};
        f.digits = {part + offsetof(FilePart, digits), h.digitsSize};
        f.size = h.size;
        f.mark = h.mark;
        f.star = h.star;
        f.dated = h.dated;
        f.plain = h.plain;
        f.record = h.record;
        f.seen = h.seen;
        f.day = h.day;
        std::memcpy(f.iso, h.iso, sizeof f.iso);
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

}  // namespace

void WebList::CheckTarget(const WebTarget& target, const WebTargets& targets,
                          const ConfigRecord& config, const ReadFiles& read) {
  RefuseReadFile(target.file, read);
  // Nor may it be one of the other files that the run writes.
  WebTargets others;
  for (const WebTarget& other : targets)
    if (other.format != target.format) others.push_back(other);
  RefuseOwnOutput(target.file, OwnOutputsOf(config, others));
}

// The list run fills blocks with items and hands each full one to the
// threads of the outputs, one thread for each, which form and write them; a
// few blocks go round, so memory stays the same however long the list is.
// The threads are started through the run's Background; without one (or
// when a thread cannot start) the list run forms each full block itself. A
// Background that ends before the web list has joined its threads stops
// them, and their outputs count as failed.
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
    std::deque<Block*> queue;         // under mutex
    std::atomic<bool> failed{false};  // once set, the page is left alone
    bool finished = false;
    platform::Background::Id thread = 0;
  };

  std::vector<std::unique_ptr<Lane>> lanes;
  std::vector<Block> blocks{kBlocks};
  std::unique_ptr<IsoDates> dates;
  // An output shows the rows' ids: the names of each area are counted for it.
  bool rowIds = false;
  NameCounts names;
  Block* filling = nullptr;
  bool threaded = false;
  // The Recent list's outputs formed in the Master run: a failure drops them
  // rather than ending the run, and they are put in place by Place.
  bool deferred = false;
  bool dropped = false;
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Block*> empty;  // under mutex
  bool abandon = false;       // under mutex

  Writer() {
    for (Block& b : blocks) empty.push_back(&b);
  }
  ~Writer() { Join(true); }

  void StartThreads() {
    platform::Background* background = platform::Background::Current();
    if (!background) return;
    for (auto& lane : lanes) {
      lane->thread = background->Start([this, l = lane.get()] { Work(*l); }, [this] { Stop(); });
      if (!lane->thread) {  // the list run forms the blocks itself
        Join(true);
        return;
      }
    }
    threaded = true;
  }

  void Join(bool abandoning) {
    if (abandoning) {
      {
        std::lock_guard lock(mutex);
        abandon = true;
      }
      changed.notify_all();
    }
    for (auto& lane : lanes) platform::Background::Join(std::exchange(lane->thread, 0));
  }

  // The Background ends first: every lane drops its output.
  void Stop() {
    {
      std::lock_guard lock(mutex);
      abandon = true;
      for (auto& lane : lanes) lane->failed = true;
    }
    changed.notify_all();
  }

  // Space for an item of up to kMostItem bytes in the block being filled;
  // nullptr once dropped.
  char* ItemSpace() {
    if (filling && filling->used + kMostItem > kBlockSize) PassOnFilled();
    if (dropped) return nullptr;
    if (!filling) {
      std::unique_lock lock(mutex);
      changed.wait(lock, [this] { return !empty.empty() || AnyFailed(); });
      if (empty.empty()) {  // a lane that failed keeps its blocks
        lock.unlock();
        CheckFailed();
        return nullptr;
      }
      filling = empty.back();
      empty.pop_back();
      filling->used = 0;
    }
    return filling->bytes.get() + filling->used;
  }
  void Used(char* end) { filling->used = static_cast<std::size_t>(end - filling->bytes.get()); }
  // Adds an item of a fixed part; false once dropped.
  template <class Part>
  bool Add(Kind kind, const Part& part) {
    char* at = ItemSpace();
    if (!at) return false;
    *at++ = kind;
    std::memcpy(at, &part, sizeof part);
    Used(at + sizeof part);
    return true;
  }

  // The block being filled goes to the outputs (formed for them here when
  // they have no threads).
  void PassOnFilled() {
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
  // came meanwhile ends it first, as it would the list. Deferred outputs are
  // dropped instead.
  void CheckFailed() {
    for (auto& lane : lanes) {
      if (!lane->failed) continue;
      if (deferred) {
        dropped = true;
        return;
      }
      platform::CheckSignals();
      RunError(lane->page->out().Error(), lane->page->out().Name());
    }
  }

  void FormFor(Lane& lane, const Block& block) {
    if (lane.failed) return;
    const char* at = block.bytes.get();
    if (!Form(*lane.page, at, at + block.used, lane.finished)) lane.failed = true;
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

void WebList::CheckTargets(const WebTargets& targets, const ConfigRecord& config,
                           const ReadFiles& read) {
  for (const WebTarget& target : targets) CheckTarget(target, targets, config, read);
}

std::unique_ptr<WebList> WebList::Start(const ListRow& list, const ListRequest& request,
                                        const platform::Date& today, std::string_view stamp,
                                        const ReadFiles& read, bool deferred) {
  static const WebTargets kNone;
  const WebTargets& all = request.web ? *request.web : kNone;
  const ConfigRecord& config = *request.config;
  const WebTargets pages = PagesOf(all);
  const WebTargets mine = TargetsOf(pages, list.kind);
  if (mine.empty()) return nullptr;
  for (const WebTarget& target : mine) CheckTarget(target, all, config, read);
  std::unique_ptr<WebList> web(new WebList);
  web->writer_ = std::make_unique<Writer>();
  Writer& w = *web->writer_;
  w.deferred = deferred;
  w.dates = std::make_unique<IsoDates>(today.year);
  RunInfo info;
  info.list = &list;
  PutIsoDate(info.created, today.year, today.month, today.day);
  PutIsoDateTime(info.generated, today);
  info.stamp = ShortString(stamp);
  info.daysRecent = config.DaysRecent.get();
  info.webUrl = request.webUrl;
  info.numbered = RepeatedAreaNames(request);
  const std::vector<std::string> places = PagePlaces(pages);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const WebTarget& target = pages[i];
    if (target.format->list != list.kind) continue;
    const ShortString& name = target.file;
    auto lane = std::make_unique<Writer::Lane>();
    w.rowIds |=
        target.format->kind == OutputKind::kPage || target.format->kind == OutputKind::kFeed;
    SetLinks(info, list, pages, places, i);
    lane->page = target.format->make(name, info, deferred);
    if (int r = lane->page->out().Error()) {
      if (deferred) return nullptr;
      RunError(r, name);
    }
    w.lanes.push_back(std::move(lane));
  }
  w.StartThreads();
  return web;
}

WebList::~WebList() = default;

namespace {

// An item of a size part and its bytes (at most kMostHeaderLine, or
// kMostListBytes) at at.
char* PutSized(char* at, Kind kind, std::string_view bytes) {
  auto size = static_cast<uint16_t>(std::min(bytes.size(), kMostHeaderLine));
  *at++ = kind;
  std::memcpy(at, &size, sizeof size);
  at += sizeof size;
  std::memcpy(at, bytes.data(), size);
  return at + size;
}

}  // namespace

void WebList::HeaderLine(std::string_view line, bool utf8) {
  if (writer_->dropped) return;
  char* at = writer_->ItemSpace();
  if (!at) return;
  writer_->Used(PutSized(at, kHeaderLine, WebHeaderLine(line, utf8)));
}

void WebList::Area(long index, const AreaRecord& area) {
  areaIndex_ = index;
  area_ = &area;
  shown_ = false;
}

void WebList::Files(std::span<ListedFile* const> files) {
  for (const ListedFile* f : files) {
    if (writer_->dropped) return;
    File(*f);
  }
}

void WebList::File(const ListedFile& listed) {
  if (!shown_) {
    AreaPart a;
    a.index = static_cast<uint64_t>(areaIndex_);
    a.number = area_->AreaNumber.get();
    a.nameSize = static_cast<uint8_t>(area_->AreaName.size());
    std::memcpy(a.name, area_->AreaName.text, sizeof a.name);
    writer_->Add(kArea, a);
    writer_->names.Area();
    shown_ = true;
  }
  const FileLine& line = listed.line;
  if (!line.listed) return;
  const FileRecord& file = *listed.record;
  FilePart p;
  FileHead& h = p.head;
  h.size = listed.size;
  h.mark = line.mark;
  h.star = listed.recent;  // every recent file is marked, also in a Recent list
  h.record = listed.place;
  h.day = 0;
  h.dated = writer_->dates->Get(file.FileDate.view(), h.iso, h.day);
  h.digitsSize = listed.sizeColumn ? TakeDigits(p.digits, listed.sizeColumn)
                                   : static_cast<uint8_t>(PutNumber(p.digits, h.size) - p.digits);
  std::string_view name = line.name;
  h.nameSize = static_cast<uint8_t>(std::min(name.size(), sizeof FileRecord::FileName.text));
  h.dateSize = static_cast<uint8_t>(file.FileDate.size());
  h.descriptionSize = static_cast<uint8_t>(file.Description.size());
  std::memset(p.name, 0, sizeof p.name);  // the counts read all 16 bytes
  h.plain = CopyPlainText(p.name, name.substr(0, h.nameSize));
  h.seen = writer_->rowIds ? writer_->names.Add(p.name, h.nameSize) : 0;
  h.plain &= CopyPlainText(p.description, file.Description.view());
  std::memcpy(p.date, file.FileDate.text, sizeof p.date);
  writer_->Add(kFile, p);
}

void WebList::AreaEnd(const Totals& area) {
  if (shown_) writer_->Add(kAreaTotal, area);
}

void WebList::Finish(const Totals& total) {
  if (writer_->Add(kFinish, total)) writer_->PassOnFilled();
}

bool WebList::TakesListBytes() const {
  for (auto& lane : writer_->lanes)
    if (lane->page->TakesListBytes()) return true;
  return false;
}

void WebList::ListBytes(std::string_view bytes) {
  while (!bytes.empty() && !writer_->dropped) {
    char* at = writer_->ItemSpace();
    if (!at) return;
    std::string_view piece = bytes.substr(0, kMostListBytes);
    writer_->Used(PutSized(at, kListBytes, piece));
    bytes.remove_prefix(piece.size());
  }
}

void WebList::Wait() { writer_->End(); }

bool WebList::Settle() {
  Writer& w = *writer_;
  if (!w.dropped) {
    w.Join(false);
    w.CheckFailed();
  }
  w.Join(true);
  return !w.dropped;
}

void WebList::Place() {
  for (auto& lane : writer_->lanes) {
    lane->page->Commit();
    const Output& out = lane->page->out();
    if (int r = out.Error()) RunError(r, out.Name());
  }
}
