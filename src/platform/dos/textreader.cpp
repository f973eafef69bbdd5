/*
 * Reads a DOS text file, or a string given in its place, through one buffer. buf_ holds the
 * current chunk and pos_ to end_ its unread part; ReadLine and ReadText consume that range and
 * call Fill once it is empty, so the two can be mixed on one file. Once ended_ is set, both stop
 * until the next Open or ReadFrom.
 */
#include "platform/dos/textreader.h"

#include <algorithm>
#include <cerrno>

#include "platform/dos/errors.h"
#include "platform/dos/openread.h"
#include "platform/sys/syscalls.h"

namespace dos {

TextReader::~TextReader() { Close(); }

int TextReader::Open(std::string_view dosName) {
  Close();
  ended_ = false;
  std::string path;
  result_ = OpenForReading(dosName, path, fd_);
  if (result_ == kOk) buf_.resize(kReadChunk);
  return result_;
}

void TextReader::Close() {
  if (fd_ >= 0) sys::Close(fd_);
  fd_ = -1;
  ended_ = true;
  buf_.clear();
  buf_.shrink_to_fit();
  pos_ = end_ = 0;
}

// The next chunk of the file; 0 at its end (or on a read error, which is left
// in IOResult()).
int TextReader::Fill() {
  pos_ = end_ = 0;
  // After ReadFrom there is no descriptor, so the end of the given text is the end of the file.
  if (fd_ < 0) return 0;
  ssize_t n = sys::Read(fd_, buf_.data(), buf_.size());
  if (n < 0) {
    result_ = FromErrno(errno, kDiskReadError);
    return 0;
  }
  end_ = static_cast<std::size_t>(n);
  return static_cast<int>(n);
}

bool TextReader::ReadLine(std::string& line, std::size_t most) {
  line.clear();
  if (ended_) return false;
  bool started = false;
  for (;;) {
    if (pos_ == end_ && Fill() == 0) {
      ended_ = true;
      return started;
    }
    const char* data = buf_.data();
    std::size_t stop = pos_;
    while (stop < end_ && data[stop] != '\r' && data[stop] != '\n' && data[stop] != 26) ++stop;
    if (stop > pos_) started = true;
    // A line of 300 characters with most at 255 keeps 255; pos_ still passes the other 45.
    if (line.size() < most) line.append(data + pos_, std::min(stop - pos_, most - line.size()));
    pos_ = stop;
    if (stop == end_) continue;
    // A Ctrl-Z after "ab" still yields the line "ab"; the next call returns false.
    if (data[stop] == 26) {
      ended_ = true;
      return started;
    }
    ++pos_;
    if (data[stop] == '\n') return true;
    // The CR; an LF right after it belongs to the line end.
    if (pos_ == end_ && Fill() == 0) return true;
    if (buf_[pos_] == '\n') ++pos_;
    return true;
  }
}

bool TextReader::ReadText(std::string& text, std::size_t most) {
  text.clear();
  while (!ended_) {
    if (pos_ == end_ && Fill() == 0) {
      ended_ = true;
      break;
    }
    const char* data = buf_.data();
    const char* stop = std::find(data + pos_, data + end_, '\x1A');
    std::size_t n = static_cast<std::size_t>(stop - (data + pos_));
    if (text.size() + n > most) {
      text.append(data + pos_, most - text.size());
      return false;
    }
    text.append(data + pos_, n);
    pos_ += n;
    if (pos_ < end_) ended_ = true;  // the Ctrl-Z
  }
  return result_ == kOk;
}

void TextReader::ReadFrom(std::string_view text) {
  Close();
  buf_.assign(text.begin(), text.end());
  pos_ = 0;
  end_ = buf_.size();
  ended_ = false;
  result_ = kOk;
}

}  // namespace dos
