// One list file being written: its text gathered in pieces, its totals and
// the state of the current area. Shared by the list run and the Recent list
// that a batch run forms alongside the Master list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dos/dosfile.h"
#include "platform/dos/types.h"

// The list's output buffer: the larger, the fewer system calls write the
// same bytes.
constexpr std::size_t kListBufferSize = 1 << 16;

class WebList;
class AnsiList;
enum class ListPiece : uint8_t;

// Counts and byte totals are kept in 64 bits, so they never wrap.
struct Totals {
  uint64_t files = 0;
  uint64_t bytes = 0;
};

struct ListOutput {
  dos::TextWriter file{kListBufferSize};
  ShortString name;
  std::string text;  // formed by the layout, taken into block by Put
  // The bytes gathered for the file: what text held, and the file lines
  // formed in place (LineRoom).
  std::unique_ptr<char[]> block;
  std::size_t held = 0;
  Totals total;
  Totals area;
  bool shown = false;     // the current area's heading is written
  bool prepared = false;  // the Recent list formed during the Master run
  bool failed = false;    // (prepared only) could not be written
  // The web outputs fed alongside; only by the lists of a batch run.
  WebList* web = nullptr;
  AnsiList* ansi = nullptr;  // and the ANSI list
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
// The header file's lines; one that is not named or not there gives none.
void CopyHeader(ListOutput& out, const ShortString& headerName);
// An area begins: its totals from 0, its heading not yet written.
void StartArea(ListOutput& out);
// An area ends: its total line, if its heading was written, and its totals
// added to the list's.
void EndArea(ListOutput& out);
