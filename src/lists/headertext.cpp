#include "lists/headertext.h"

#include <string>

#include "lists/notices.h"
#include "platform/dos/cp437.h"
#include "platform/dos/dosfile.h"
#include "platform/dos/errors.h"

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

// The lines of the header; a UTF-8 line is read whole (the list cuts it
// after its conversion, the web outputs take it as it was written).
void CopyLines(const ShortString& headerName, std::span<ListSink* const> sinks) {
  if (headerName.empty()) return;
  dos::TextReader header;
  bool utf8 = false;
  // A header that is not there gives none; one that is there but cannot be
  // opened or read gives none either, and the sysop is told.
  if (int r = ReadHeader(header, headerName, utf8)) {
    if (r != dos::kFileNotFound && r != dos::kPathNotFound) TellHeaderProblem(headerName, r);
    return;
  }
  std::string line;
  while (header.ReadLine(line, utf8 ? kHeaderExamined : dos::TextReader::kLineKept))
    for (ListSink* sink : sinks) sink->HeaderLine(line, utf8);
  // Only a header too long to be examined first can fail here, after some of
  // its lines are copied.
  if (int r = header.IOResult()) TellHeaderProblem(headerName, r);
  header.Close();
}

}  // namespace

void CopyHeader(const ShortString& headerName, std::span<ListSink* const> sinks) {
  CopyLines(headerName, sinks);
  for (ListSink* sink : sinks) sink->HeaderEnd();
}
