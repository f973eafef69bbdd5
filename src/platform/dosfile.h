// The DOS file services on POSIX: DOS names, record files and text files.
//
// DOS names: '\' and '/' both separate directories; a leading "X:" maps to the
// host directory named by PELORIN_DRIVE_X (unmapped: error 3). Each component
// is matched exactly first, then case-insensitively against the directory's
// entries. Names are used whole, up to 255 characters (DOS cut full names to
// 79; a host path has no such limit).
//
// Every operation leaves its DOS error number in IOResult() (0 = success).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// Resolves a DOS name to a host path. For an existing file (or directory) the
// result names it in its existing spelling; for a name whose last component
// does not exist, the result keeps the spelling given for that component.
// err gets 0, or 3 when a directory on the way (or the drive) is missing.
std::string ResolveName(std::string_view dosName, int& err);

// A file of fixed-size records. Opened for reading only or created anew.
class RecordFile {
 public:
  explicit RecordFile(std::size_t recordSize) : recordSize_(recordSize) {}
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Opens an existing file for reading only. A directory is refused (5).
  int OpenRead(std::string_view dosName);
  // Creates the file anew through a temporary file beside it; Commit() puts it
  // in place by a rename, so the old file stays whole until then. Refuses (5)
  // to replace a file whose permission bits allow no writing. A failed write,
  // Close() before Commit() and the destructor drop the temporary file.
  int CreateReplacing(std::string_view dosName);
  int Commit();  // flush, sync, rename over the old file, close

  int Read(void* record);  // the next record; 100 when not whole
  // The next record where it lies in the read buffer, valid until the next
  // call on this file; nullptr (with the error in IOResult) when not whole.
  const void* ReadInPlace();
  int ReadAt(std::size_t k, void* record);  // seek to record k and read it
  int Seek(std::size_t k);
  int Write(const void* record);
  long Size();  // whole records in the file; -1 on error
  bool Eof();
  int Close();

  bool IsOpen() const { return fd_ >= 0; }
  int IOResult() const { return result_; }
  const std::string& HostPath() const { return path_; }

 private:
  int Set(int r) { return result_ = r; }
  int Fill();  // reads the chunk of the file that starts at pos_
  std::size_t recordSize_;
  int fd_ = -1;
  int result_ = 0;
  std::string path_;           // the host name of the file (the final name when creating)
  std::string tmpPath_;        // non-empty while a replacing create is uncommitted
  std::int64_t pos_ = 0;       // byte offset of the next record
  std::int64_t bufStart_ = 0;  // byte offset of buf_[0]
  std::vector<char> buf_;      // bytes of the file read ahead
};

// A text file read line by line: a line runs up to its CR; an LF right after
// the CR belongs to the line end, any other LF stays in the text; 255
// characters of a line are kept, the rest up to the CR is dropped; a byte 26
// (Ctrl-Z) or the end ends the file.
class TextReader {
 public:
  ~TextReader();
  int Open(std::string_view dosName);
  // Reads one line; returns false at the end of the file (nothing read).
  bool ReadLine(std::string& line);
  void Close();
  int IOResult() const { return result_; }

 private:
  int Fill();
  int fd_ = -1;
  int result_ = 0;
  bool ended_ = false;
  std::vector<char> buf_;
  std::size_t pos_ = 0, end_ = 0;
};

// A text file written through an output buffer. Created under a temporary
// name beside the final one; Commit() renames it into place once complete.
// Destroyed uncommitted (a run that failed), it removes the temporary file
// and the previous file of that name stays whole.
class TextWriter {
 public:
  explicit TextWriter(std::size_t bufferSize = 5120) : cap_(bufferSize) {}
  ~TextWriter();
  int CreateReplacing(std::string_view dosName);
  int Write(std::string_view text);
  int WriteLine(std::string_view text);  // text, CR LF
  int Commit();
  int IOResult() const { return result_; }
  const std::string& HostPath() const { return path_; }

 private:
  int FlushBuffer();
  int WriteOut(std::string_view bytes);
  std::size_t cap_;
  int fd_ = -1;
  int result_ = 0;
  std::string buf_;
  std::string path_, tmpPath_;
  off_t written_ = 0;  // bytes written to the file so far
  off_t kicked_ = 0;   // bytes whose writing to the disk has been started
};

}  // namespace dos
