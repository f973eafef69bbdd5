// A list's text file as a sink of the list run: the header, the title block,
// each area's heading, file lines and total, the grand total, gathered and
// written a buffer's worth at a time. The Recent list a batch run forms
// alongside the Master list is one too (prepared: a failure of its writes
// only marks it failed).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "lists/listrows.h"
#include "lists/listsink.h"
#include "platform/dos/dosfile.h"
#include "platform/dos/types.h"

// The list's output buffer: the larger, the fewer system calls write the
// same bytes.
constexpr std::size_t kListBufferSize = 1 << 16;

class AnsiList;
enum class ListPiece : uint8_t;

// How a list's text looks: its row, the heading's frame, the run's date.
struct ListLook {
  const ListRow* row = nullptr;
  uint8_t boxBorder = 7;
  ShortString stamp;
  uint16_t daysRecent = 0;
};

class ListOutput final : public ListSink {
 public:
  ListOutput() = default;
  explicit ListOutput(const ListLook& look) : look(look) {}

  void HeaderLine(std::string_view line, bool utf8) override;
  void HeaderEnd() override;
  void Area(long index, const AreaRecord& area) override;
  // The heading of the area before its first file; the line of each file
  // that is listed, formed straight into the gathered bytes.
  void Files(std::span<ListedFile* const> files) override;
  void AreaEnd(const Totals& area) override;
  // The grand total, and every byte written; the file stays uncommitted.
  void Finish(const Totals& total) override;

  ListLook look;
  dos::TextWriter file{kListBufferSize};
  ShortString name;
  std::string text;  // formed by the layout, taken into block by Put
  // The bytes gathered for the file: what text held, and the file lines
  // formed in place (LineRoom).
  std::unique_ptr<char[]> block;
  std::size_t held = 0;
  const AreaRecord* area = nullptr;  // the area being listed
  bool shown = false;                // its heading is written
  bool prepared = false;             // the Recent list formed during the Master run
  bool failed = false;               // (prepared only) could not be written
  // Gets the list's bytes as they are written, when an output asks for them.
  ListSink* bytesTo = nullptr;
  // Puts the size's columns of each line into its file, for the web outputs.
  bool givesColumns = false;
  AnsiList* ansi = nullptr;  // the ANSI list fed alongside, piece by piece
};

// What a write to the list gave (r, its result): a failure is the run-time
// error stop; the prepared list is only marked failed, and the Recent run
// then makes its list itself.
void Written(ListOutput& out, int r);
// Takes the text into the gathered bytes, and writes them once a buffer's
// worth has gathered (all: now).
void Put(ListOutput& out, bool all = false);
// Room for one file line after the gathered bytes, text taken first.
char* LineRoomAfterText(ListOutput& out);
inline char* LineRoom(ListOutput& out) {
  // Less than a buffer's worth is held after every line.
  if (out.text.empty() && out.block) return out.block.get() + out.held;
  return LineRoomAfterText(out);
}
// The line formed in the room ends at end; a buffer's worth is written.
inline void LineFormed(ListOutput& out, const char* end) {
  out.held = static_cast<std::size_t>(end - out.block.get());
  if (out.held >= kListBufferSize) Put(out);
}
// The ANSI list gets the text from from on, as a piece of that kind.
void GivePiece(ListOutput& out, ListPiece kind, std::size_t from);
// Appends a piece of the list to its text (append(out.text)), and gives it
// to the ANSI list as a piece of that kind.
template <class Append>
void AddPiece(ListOutput& out, ListPiece kind, Append append) {
  std::size_t from = out.text.size();
  append(out.text);
  if (out.ansi) GivePiece(out, kind, from);
}
