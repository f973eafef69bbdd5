#include "platform/dos/textwriter.h"

#include <fcntl.h>

#include <system_error>

#include "platform/dos/errors.h"
#include "platform/dos/writeall.h"
#include "platform/dos/writebehind.h"
#include "platform/sys/background.h"
#include "platform/sys/syscalls.h"

namespace dos {

namespace {

// Past this many bytes a file is written from a thread of its own.
constexpr off_t kBehindFrom = 4 << 20;

}  // namespace

TextWriter::TextWriter(std::size_t bufferSize, bool ownThreads)
    : cap_(bufferSize), ownThreads_(ownThreads) {}

TextWriter::~TextWriter() { Drop(); }

// The threads on the file end before it is closed and dropped.
void TextWriter::Drop() {
  writeBehind_.reset();
  replacing_.Discard();
}

int TextWriter::CreateReplacing(std::string_view dosName) {
  Drop();
  buf_.clear();
  buf_.reserve(cap_);
  written_ = toDiskStarted_ = 0;
  return result_ = replacing_.Create(dosName, path_);
}

int TextWriter::FlushBuffer() {
  int r = WriteOut(buf_);
  buf_.clear();
  return r;
}

int TextWriter::WriteOut(std::string_view bytes) {
  if (Fd() < 0) return result_ = kFileNotOpen;
  written_ += static_cast<off_t>(bytes.size());
  if (writeBehind_) {
    if (writeBehind_->Queue(bytes)) return result_ = kOk;
    Drop();
    return result_ = kDiskWriteError;
  }
  if (int r = WriteAll(Fd(), bytes.data(), bytes.size(), 0, false)) {
    Drop();
    return result_ = r;
  }
  // A long list is written and flushed behind the list run from here on,
  // or (without a thread for it) its writing to the disk is started.
  if (written_ - toDiskStarted_ >= kBehindFrom) {
    platform::Background* background = ownThreads_ ? platform::Background::Current() : nullptr;
    if (!toDiskStarted_ && background && background->Writers()) {
      try {
        writeBehind_ = std::make_unique<WriteBehind>(*background, Fd());
      } catch (const std::system_error&) {
      }
    }
    if (!writeBehind_)
      sys::SyncFileRange(Fd(), toDiskStarted_, written_ - toDiskStarted_, SYNC_FILE_RANGE_WRITE);
    toDiskStarted_ = written_;
  }
  return result_ = kOk;
}

int TextWriter::Write(std::string_view text) {
  if (Fd() < 0) return result_ = kFileNotOpen;
  if (buf_.empty() && text.size() >= cap_) return WriteOut(text);  // no copy needed
  buf_.append(text);
  if (buf_.size() >= cap_) return FlushBuffer();
  return result_ = kOk;
}

int TextWriter::WriteThrough(std::string_view text) {
  if (!writeBehind_) return Write(text);
  if (int r = FlushBuffer()) return r;
  return WriteOut(text);
}

int TextWriter::WriteLine(std::string_view text) {
  if (int r = Write(text)) return r;
  return Write("\r\n");
}

// The threads on the file end once they are done with it; false when a
// write or flush of theirs failed.
bool TextWriter::EndThreads() {
  bool ok = !writeBehind_ || writeBehind_->End(true);
  writeBehind_.reset();
  return ok;
}

// Everything written so far is in the file and no thread is left on it.
int TextWriter::WriteOutAll() {
  if (Fd() < 0) return result_ = kFileNotOpen;
  if (int r = FlushBuffer()) return r;
  if (!EndThreads()) {
    Drop();
    return result_ = kDiskWriteError;
  }
  return kOk;
}

int TextWriter::SyncAhead() {
  if (int r = WriteOutAll()) return r;
  if (written_ > toDiskStarted_)
    sys::SyncFileRange(Fd(), toDiskStarted_, written_ - toDiskStarted_, SYNC_FILE_RANGE_WRITE);
  toDiskStarted_ = written_;
  return result_ = kOk;
}

int TextWriter::OpenSide(SideFile& side) {
  if (Fd() < 0) return result_ = kFileNotOpen;
  return result_ = side.Open(replacing_.DirFd(), replacing_.Base());
}

int TextWriter::AppendSide(SideFile& side) {
  if (int r = WriteOutAll()) return r;
  if (int r = side.CopyTo(Fd(), written_)) {
    Drop();
    return result_ = r;
  }
  written_ += side.Size();
  side.Close();
  return result_ = kOk;
}

int TextWriter::Commit() {
  if (int r = WriteOutAll()) return r;
  return result_ = replacing_.Commit();
}

}  // namespace dos
