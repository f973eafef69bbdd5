// Writing a list file: its gathered text put out a buffer's worth at a time,
// the header copied in, and the totals of an area added up and written.
#include "lists/listoutput.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "lists/ansilist.h"
#include "lists/layout.h"
#include "platform/dos/cp437.h"
#include "platform/dos/errors.h"

// What a write to the list gave: a failure is the run-time error stop; the
// prepared list is only marked failed.
void Written(ListOutput& out, int r) {
  if (r && out.prepared) out.failed = true;
  if (r && !out.prepared) RunError(r, out.name);
}

namespace {

// The gathered bytes: a buffer's worth and room for one more line.
constexpr std::size_t kBlockBytes = kListBufferSize + kMaxFileLine;

// Writes bytes to the list (none once a prepared list has failed).
void WriteOut(ListOutput& out, std::string_view bytes) {
  if (out.bytesTo) out.bytesTo->ListBytes(bytes);
  Written(out, out.failed ? 0 : out.file.Write(bytes));
}

// Writes the gathered bytes.
void WriteHeld(ListOutput& out) {
  std::size_t held = std::exchange(out.held, 0);
  if (held) WriteOut(out, std::string_view(out.block.get(), held));
}

// The text after the gathered bytes, in order.
void TakeText(ListOutput& out) {
  if (out.text.empty()) return;
  if (!out.block) out.block = std::make_unique_for_overwrite<char[]>(kBlockBytes);
  if (out.held + out.text.size() > kBlockBytes) WriteHeld(out);
  if (out.text.size() > kBlockBytes) {
    WriteOut(out, out.text);
  } else {
    std::memcpy(out.block.get() + out.held, out.text.data(), out.text.size());
    out.held += out.text.size();
  }
  out.text.clear();
}

}  // namespace

// The lines gather in block and go to the list file a buffer's worth at a
// time.
void Put(ListOutput& out, bool all) {
  TakeText(out);
  if (all || out.held >= kListBufferSize) WriteHeld(out);
}

char* LineRoomAfterText(ListOutput& out) {
  Put(out);  // less than a buffer's worth is held after it
  if (!out.block) out.block = std::make_unique_for_overwrite<char[]>(kBlockBytes);
  return out.block.get() + out.held;
}

void GivePiece(ListOutput& out, ListPiece kind, std::size_t from) {
  out.ansi->Piece(kind, std::string_view(out.text).substr(from));
}

// A UTF-8 line is converted, then cut; a code page 437 one is kept as read.
void ListOutput::HeaderLine(std::string_view line, bool utf8) {
  const std::size_t kept = dos::TextReader::kLineKept;
  std::size_t from = text.size();
  if (utf8)
    text += std::string_view(platform::Utf8ToCp437(line)).substr(0, kept);
  else
    text += line;
  text += "\r\n";
  if (ansi) ansi->HeaderLine(std::string_view(text).substr(from), line, utf8);
  Put(*this);
}

void ListOutput::HeaderEnd() {
  AddPiece(*this, ListPiece::kTitle,
           [&](std::string& to) { AppendTitleBlock(to, *look.row, look.stamp, look.daysRecent); });
  Put(*this);
}

void ListOutput::Area(long, const AreaRecord& record) {
  area = &record;
  shown = false;
}

void ListOutput::Files(std::span<ListedFile* const> files) {
  if (files.empty()) return;
  if (!shown) {
    AddPiece(*this, ListPiece::kHeading,
             [&](std::string& to) { DrawAreaBox(to, look.boxBorder, area->AreaName.view()); });
    shown = true;
  }
  const bool stars = !look.row->recentOnly;  // marks the recent files
  for (ListedFile* f : files) {
    const FileLine& line = f->line;
    if (!line.listed) continue;
    char* room = LineRoom(*this);
    bool star = stars && f->recent;
    char* end = FormFileLine(room, line.name, line.mark, f->size, star, f->record->Description);
    if (ansi)
      ansi->FileLine({room, static_cast<std::size_t>(end - room)}, line.mark, star,
                     f->record->Description.size());
    // The size's columns follow the name's, which take 12 at least.
    if (givesColumns) {
      f->sizeColumn = 0;
      if (line.mark == SizeMark::kSize && f->size < 100'000'000)
        std::memcpy(&f->sizeColumn,
                    room + std::max<std::size_t>(std::min<std::size_t>(line.name.size(), 255), 12),
                    sizeof f->sizeColumn);
    }
    LineFormed(*this, end);
  }
}

void ListOutput::AreaEnd(const Totals& totals) {
  if (!shown) return;
  AddPiece(*this, ListPiece::kAreaTotal,
           [&](std::string& to) { AppendAreaTotal(to, totals.files, totals.bytes); });
  Put(*this);
}

void ListOutput::Finish(const Totals& total) {
  AddPiece(*this, ListPiece::kGrandTotal,
           [&](std::string& to) { AppendGrandTotal(to, total.files, total.bytes); });
  Put(*this, true);
}
