#include "platform/dosfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/errors.h"

namespace dos {

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

std::string Join(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  if (dir.back() == '/') return dir + std::string(name);
  return dir + "/" + std::string(name);
}

// The host directory a DOS name starts from: a mapped drive, the root for a
// name that begins with a separator, or "" for the current directory.
// Returns false for an unmapped drive. rest gets what follows the drive.
bool StartingDirectory(std::string_view dosName, std::string& base, std::string_view& rest) {
  rest = dosName;
  base.clear();
  if (dosName.size() >= 2 && dosName[1] == ':') {
    char drive = dosName[0];
    if (drive >= 'a' && drive <= 'z') drive = static_cast<char>(drive - ('a' - 'A'));
    if (drive < 'A' || drive > 'Z') return false;
    const char* mapped = std::getenv((std::string("PELORIN_DRIVE_") + drive).c_str());
    if (!mapped || !*mapped) return false;
    base = mapped;
    rest = dosName.substr(2);
  } else if (!dosName.empty() && IsSeparator(dosName[0])) {
    base = "/";
  }
  return true;
}

enum class Kind { kNone, kDirectory, kOther };

// What a host path names; a symbolic link counts as what it points to.
Kind KindOf(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return Kind::kNone;
  if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0) return Kind::kOther;
  return S_ISDIR(st.st_mode) ? Kind::kDirectory : Kind::kOther;
}

// The entry of dir that DOS would find for name: the exact spelling when it
// exists, else the first entry equal but for the case of ASCII letters. When
// wantDirectory, only a directory counts. Empty when there is none; kind
// tells what the entry found is.
std::string FindEntry(const std::string& dir, std::string_view name, bool wantDirectory,
                      Kind& kind) {
  kind = KindOf(Join(dir, name));
  if (kind == Kind::kDirectory || (kind == Kind::kOther && !wantDirectory))
    return std::string(name);
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string found;
  while (dirent* e = ::readdir(d)) {
    std::string_view entry(e->d_name);
    if (entry == name || !SameIgnoringCase(entry, name)) continue;
    kind = KindOf(Join(dir, entry));
    if (kind == Kind::kNone || (wantDirectory && kind != Kind::kDirectory)) continue;
    found = entry;
    break;
  }
  ::closedir(d);
  if (found.empty()) kind = Kind::kNone;
  return found;
}

// A write beyond RLIMIT_FSIZE must fail with EFBIG rather than kill the run.
void IgnoreFileSizeSignal() {
  static bool done = false;
  if (done) return;
  done = true;
  struct sigaction old;
  if (::sigaction(SIGXFSZ, nullptr, &old) == 0 && old.sa_handler == SIG_DFL)
    ::signal(SIGXFSZ, SIG_IGN);
}

bool EndsWithSeparator(std::string_view dosName) {
  return !dosName.empty() && IsSeparator(dosName.back());
}

int OpenForReading(std::string_view dosName, std::string& path, int& fd) {
  int err = 0;
  path = ResolveName(dosName, err);
  if (err) return err;
  if (path.empty()) return kFileNotFound;
  // O_NONBLOCK so that a FIFO cannot hang the open; it is refused below.
  fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return FromErrno(errno, kFileNotFound);
  struct stat st;
  int refused = ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ? kAccessDenied
                : EndsWithSeparator(dosName)                  ? kPathNotFound  // "NAME\"
                                                              : kOk;
  if (refused) {
    ::close(fd);
    fd = -1;
    return refused;
  }
  // O_NONBLOCK means nothing for a plain file, so it may stay.
  return kOk;
}

// Creates the temporary file that replaces dosName once committed: beside
// the target, so that the rename stays within one directory. The target keeps
// its existing spelling, and (through a symbolic link) the file it names.
int CreateTemporary(std::string_view dosName, std::string& path, std::string& tmpPath, int& fd) {
  IgnoreFileSizeSignal();
  int err = 0;
  path = ResolveName(dosName, err);
  if (err) return err;
  if (path.empty()) return kPathNotFound;
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      path = real;
      std::free(real);
    }
  }
  bool exists = ::stat(path.c_str(), &st) == 0;
  // DOS would not overwrite a read-only file, whoever asks; and what is not
  // a plain file (a directory, a device, a FIFO) is never replaced by one.
  if (exists && (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0)) return kAccessDenied;
  if (EndsWithSeparator(dosName)) return kPathNotFound;  // "NAME\" names no file
  std::size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty() || base == "." || base == "..") return kAccessDenied;
  static unsigned serial = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    tmpPath = dir + "." + base.substr(0, 200) + "." + std::to_string(::getpid()) + "-" +
              std::to_string(++serial) + ".tmp";
    fd = ::open(tmpPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) break;
    if (errno != EEXIST) {
      int e = errno;
      tmpPath.clear();
      return e == ENOENT ? kPathNotFound : FromErrno(e, kAccessDenied);
    }
  }
  if (fd < 0) {
    tmpPath.clear();
    return kAccessDenied;
  }
  if (exists) {
    // The replacement keeps the old file's owner (when allowed) and mode.
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
    }
    ::fchmod(fd, st.st_mode & 07777);
  }
  return kOk;
}

void Discard(int& fd, std::string& tmpPath) {
  if (fd >= 0) ::close(fd);
  fd = -1;
  if (!tmpPath.empty()) ::unlink(tmpPath.c_str());
  tmpPath.clear();
}

int WriteAll(int fd, const char* data, std::size_t size, off_t at, bool positioned) {
  while (size > 0) {
    ssize_t n = positioned ? ::pwrite(fd, data, size, at) : ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return kDiskWriteError;
    data += n;
    size -= static_cast<std::size_t>(n);
    at += n;
  }
  return kOk;
}

// Flushes the temporary file to the disk and renames it over the target.
int CommitTemporary(int& fd, std::string& tmpPath, const std::string& path) {
  int r = kOk;
  if (::fsync(fd) != 0 && errno != EINVAL) r = kDiskWriteError;
  if (::close(fd) != 0 && r == kOk && errno != EINTR) r = kDiskWriteError;
  fd = -1;
  if (r == kOk && ::rename(tmpPath.c_str(), path.c_str()) != 0) r = FromErrno(errno, kAccessDenied);
  if (r != kOk) {
    Discard(fd, tmpPath);
    return r;
  }
  tmpPath.clear();
  std::size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return kOk;
}

}  // namespace

// DOS cut full names to 79 characters; a host path is used whole (a
// ShortString holds at most 255). A NUL would end the name early on the host,
// so a name holding one is not found.
std::string ResolveName(std::string_view dosName, int& err) {
  err = kOk;
  std::string path;
  std::string_view rest;
  if (dosName.find('\0') != std::string_view::npos || !StartingDirectory(dosName, path, rest)) {
    err = kPathNotFound;
    return {};
  }
  std::size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && IsSeparator(rest[i])) ++i;
    if (i == rest.size()) break;
    std::size_t end = i;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    std::string_view part = rest.substr(i, end - i);
    bool last = rest.find_first_not_of("\\/", end) == std::string_view::npos;
    i = end;
    if (part == "." || part == "..") {
      path = Join(path, part);
      continue;
    }
    Kind kind;
    std::string entry = FindEntry(path, part, !last, kind);
    if (last) return Join(path, entry.empty() ? part : std::string_view(entry));
    if (kind != Kind::kDirectory) {
      err = kPathNotFound;
      return {};
    }
    path = Join(path, entry);
  }
  return path;
}

// ---- RecordFile

RecordFile::~RecordFile() {
  if (fd_ >= 0 || !tmpPath_.empty()) Discard(fd_, tmpPath_);
}

int RecordFile::OpenRead(std::string_view dosName) {
  if (fd_ >= 0) Close();
  pos_ = bufStart_ = 0;
  buf_.clear();
  return Set(OpenForReading(dosName, path_, fd_));
}

int RecordFile::CreateReplacing(std::string_view dosName) {
  if (fd_ >= 0) Close();
  pos_ = bufStart_ = 0;
  buf_.clear();
  return Set(CreateTemporary(dosName, path_, tmpPath_, fd_));
}

int RecordFile::Commit() {
  if (fd_ < 0) return Set(kFileNotOpen);
  if (tmpPath_.empty()) return Close();
  buf_.clear();
  return Set(CommitTemporary(fd_, tmpPath_, path_));
}

// Records are read through a buffer of whole chunks of the file, so that
// reading a file record by record costs one system call per chunk.
int RecordFile::Read(void* record) {
  const void* at = ReadInPlace();
  if (at) std::memcpy(record, at, recordSize_);
  return result_;
}

const void* RecordFile::ReadInPlace() {
  if (fd_ < 0) {
    Set(kFileNotOpen);
    return nullptr;
  }
  off_t bufEnd = bufStart_ + static_cast<off_t>(buf_.size());
  off_t want = pos_ + static_cast<off_t>(recordSize_);
  if (pos_ < bufStart_ || want > bufEnd) {
    if (int r = Fill()) {
      Set(r);
      return nullptr;
    }
    bufEnd = bufStart_ + static_cast<off_t>(buf_.size());
    if (want > bufEnd) {
      Set(kDiskReadError);
      return nullptr;
    }
  }
  const char* at = buf_.data() + (pos_ - bufStart_);
  pos_ = want;
  Set(kOk);
  return at;
}

int RecordFile::Fill() {
  std::size_t size = recordSize_ ? recordSize_ : 1;
  std::size_t cap = size > kReadChunk ? size : kReadChunk - kReadChunk % size;
  buf_.resize(cap);
  bufStart_ = pos_;
  std::size_t got = 0;
  while (got < cap) {
    ssize_t n = ::pread(fd_, buf_.data() + got, cap - got, bufStart_ + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      buf_.clear();
      return FromErrno(errno, kDiskReadError);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  buf_.resize(got);
  return kOk;
}

int RecordFile::ReadAt(std::size_t k, void* record) {
  if (int r = Seek(k)) return r;
  return Read(record);
}

int RecordFile::Seek(std::size_t k) {
  if (fd_ < 0) return Set(kFileNotOpen);
  pos_ = static_cast<off_t>(k * recordSize_);
  return Set(kOk);
}

int RecordFile::Write(const void* record) {
  if (fd_ < 0) return Set(kFileNotOpen);
  buf_.clear();
  int r = WriteAll(fd_, static_cast<const char*>(record), recordSize_, pos_, true);
  if (r != kOk) {
    Discard(fd_, tmpPath_);
    return Set(r);
  }
  pos_ += static_cast<off_t>(recordSize_);
  return Set(kOk);
}

long RecordFile::Size() {
  if (fd_ < 0) {
    Set(kFileNotOpen);
    return -1;
  }
  struct stat st;
  if (::fstat(fd_, &st) != 0) {
    Set(FromErrno(errno, kDiskReadError));
    return -1;
  }
  Set(kOk);
  return static_cast<long>(st.st_size / static_cast<off_t>(recordSize_ ? recordSize_ : 1));
}

bool RecordFile::Eof() {
  if (fd_ < 0) {
    Set(kFileNotOpen);
    return true;
  }
  Set(kOk);
  // The end is where less than one whole record is left.
  off_t next = pos_ + static_cast<off_t>(recordSize_);
  if (pos_ >= bufStart_ && next <= bufStart_ + static_cast<off_t>(buf_.size())) return false;
  struct stat st;
  if (::fstat(fd_, &st) != 0) {
    Set(FromErrno(errno, kDiskReadError));
    return true;
  }
  return next > st.st_size;
}

// Closing a replacing create that was never committed drops it: the old file
// stays as it was.
int RecordFile::Close() {
  if (fd_ < 0) return Set(kFileNotOpen);
  buf_.clear();
  if (!tmpPath_.empty()) {
    Discard(fd_, tmpPath_);
    return Set(kOk);
  }
  ::close(fd_);
  fd_ = -1;
  return Set(kOk);
}

// ---- TextReader

TextReader::~TextReader() { Close(); }

int TextReader::Open(std::string_view dosName) {
  Close();
  ended_ = false;
  pos_ = end_ = 0;
  std::string path;
  result_ = OpenForReading(dosName, path, fd_);
  if (result_ == kOk) buf_.resize(kReadChunk);
  return result_;
}

void TextReader::Close() {
  if (fd_ >= 0) ::close(fd_);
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
  if (fd_ < 0) return 0;
  for (;;) {
    ssize_t n = ::read(fd_, buf_.data(), buf_.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result_ = FromErrno(errno, kDiskReadError);
      return 0;
    }
    end_ = static_cast<std::size_t>(n);
    return static_cast<int>(n);
  }
}

bool TextReader::ReadLine(std::string& line) {
  line.clear();
  if (ended_ || fd_ < 0) return false;
  bool started = false;
  for (;;) {
    if (pos_ == end_ && Fill() == 0) {
      ended_ = true;
      return started;
    }
    const char* data = buf_.data();
    std::size_t stop = pos_;
    while (stop < end_ && data[stop] != '\r' && data[stop] != 26) ++stop;
    if (stop > pos_) started = true;
    if (line.size() < 255) line.append(data + pos_, std::min(stop - pos_, 255 - line.size()));
    pos_ = stop;
    if (stop == end_) continue;
    if (data[stop] == 26) {
      ended_ = true;
      return started;
    }
    ++pos_;  // the CR; an LF right after it belongs to the line end
    if (pos_ == end_ && Fill() == 0) return true;
    if (buf_[pos_] == '\n') ++pos_;
    return true;
  }
}

// ---- TextWriter

TextWriter::~TextWriter() { Discard(fd_, tmpPath_); }

int TextWriter::CreateReplacing(std::string_view dosName) {
  Discard(fd_, tmpPath_);
  buf_.clear();
  buf_.reserve(cap_);
  written_ = kicked_ = 0;
  return result_ = CreateTemporary(dosName, path_, tmpPath_, fd_);
}

int TextWriter::FlushBuffer() {
  int r = WriteOut(buf_);
  buf_.clear();
  return r;
}

int TextWriter::WriteOut(std::string_view bytes) {
  if (fd_ < 0) return result_ = kFileNotOpen;
  int r = WriteAll(fd_, bytes.data(), bytes.size(), 0, false);
  written_ += static_cast<off_t>(bytes.size());
  if (r != kOk) {
    Discard(fd_, tmpPath_);
    return result_ = r;
  }
  // A long list goes to the disk while it is being written, so that the
  // flush of the commit has little left to wait for.
  constexpr off_t kKick = 4 << 20;
  if (written_ - kicked_ >= kKick) {
    ::sync_file_range(fd_, kicked_, written_ - kicked_, SYNC_FILE_RANGE_WRITE);
    kicked_ = written_;
  }
  return result_ = kOk;
}

int TextWriter::Write(std::string_view text) {
  if (fd_ < 0) return result_ = kFileNotOpen;
  if (buf_.empty() && text.size() >= cap_) return WriteOut(text);  // no copy needed
  buf_.append(text);
  if (buf_.size() >= cap_) return FlushBuffer();
  return result_ = kOk;
}

int TextWriter::WriteLine(std::string_view text) {
  if (int r = Write(text)) return r;
  return Write("\r\n");
}

int TextWriter::Commit() {
  if (fd_ < 0) return result_ = kFileNotOpen;
  if (int r = FlushBuffer()) return r;
  return result_ = CommitTemporary(fd_, tmpPath_, path_);
}

}  // namespace dos
