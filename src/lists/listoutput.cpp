// Writing a list file: its gathered text put out a buffer's worth at a time,
// the header copied in, and the totals of an area added up and written.
#include "lists/listoutput.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "lists/ansilist.h"
#include "lists/layout.h"
#include "lists/notices.h"
#include "lists/weblist.h"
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

namespace {

// A header is examined whole before its lines are copied: whether it is
// UTF-8 is decided over all of its text. One longer than this (a header is a
// screenful or two) is copied as code page 437, line by line.
constexpr std::size_t kHeaderExamined = 1 << 20;

// Opens the header and takes its text to the reader's lines; utf8 tells
// whether that text is UTF-8 (then without its byte-order mark) or code page
// 437. 0, or the error that makes it unusable.
int ReadHeader(dos::TextReader& header, const ShortString& headerName, bool& utf8) {
  utf8 = false;
  if (int r = header.Open(headerName)) return r;
  std::string text;
  if (!header.ReadText(text, kHeaderExamined)) {
    if (int r = header.IOResult()) return r;
    return header.Open(headerName);  // too long to examine: read again as it is
  }
  utf8 = platform::IsUtf8Text(text);
  if (utf8 && text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  header.ReadFrom(text);
  return 0;
}

}  // namespace

void CopyHeader(ListOutput& out, const ShortString& headerName) {
  if (headerName.empty()) return;
  dos::TextReader header;
  bool utf8 = false;
  // A header that is not there gives none; one that is there but cannot be
  // opened or read gives none either, and the sysop is told.
  if (int r = ReadHeader(header, headerName, utf8)) {
    if (r != dos::kFileNotFound && r != dos::kPathNotFound) TellHeaderProblem(headerName, r);
    return;
  }
  // A UTF-8 line is read whole and cut after its conversion, and the web
  // outputs take it as it was written.
  std::string line;
  const std::size_t kept = dos::TextReader::kLineKept;
  while (header.ReadLine(line, utf8 ? kHeaderExamined : kept)) {
    std::size_t from = out.text.size();
    if (utf8)
      out.text += std::string_view(platform::Utf8ToCp437(line)).substr(0, kept);
    else
      out.text += line;
    out.text += "\r\n";
    if (out.web) out.web->HeaderLine(line, utf8);
    if (out.ansi) out.ansi->HeaderLine(std::string_view(out.text).substr(from), line, utf8);
    Put(out);
  }
  // Only a header too long to be examined first can fail here, after some of
  // its lines are copied.
  if (int r = header.IOResult()) TellHeaderProblem(headerName, r);
  header.Close();
}

void StartArea(ListOutput& out) {
  out.area = Totals();
  out.shown = false;
}

void EndArea(ListOutput& out) {
  if (!out.shown) return;
  AddPiece(out, ListPiece::kAreaTotal,
           [&](std::string& text) { AppendAreaTotal(text, out.area.files, out.area.bytes); });
  if (out.web) out.web->AreaTotal(out.area);
  Put(out);
  out.total.files += out.area.files;
  out.total.bytes += out.area.bytes;
}
