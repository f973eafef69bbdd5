// A file of fixed-size records, read through a buffer of whole chunks or
// created anew as a Replacement of the file of its name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/replacement.h"

namespace dos {

// A file of fixed-size records. Opened for reading only or created anew.
class RecordFile {
 public:
  explicit RecordFile(std::size_t recordSize) : recordSize_(recordSize) {}
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Opens an existing file for reading only. A directory is refused (5).
  int OpenRead(std::string_view dosName);
  // Creates the file anew through a Replacement; Commit() puts it in place
  // by a rename, so the old file stays whole until then. Refuses (5) to
  // replace a file whose permission bits allow no writing, or what is not a
  // plain file. A failed write, Close() before Commit() and the destructor
  // drop the new file.
  int CreateReplacing(std::string_view dosName);
  int Commit();  // flush, sync, rename over the old file, close

  int Read(void* record);  // the next record; 100 when not whole
  // The next record where it lies in the read buffer, valid until the next
  // call on this file; nullptr (with the error in IOResult) when not whole.
  const void* ReadInPlace();
  // The next records, up to most, that one read of the buffer gives (the
  // same reads as ReadInPlace makes): the buffer is swapped with records,
  // which then hold them from offset on, and the file keeps records' old
  // storage for its next read. Their count (most is at least 1); 0, with
  // the error in IOResult, when not one whole record could be read.
  std::size_t TakeRecords(std::size_t most, std::vector<char>& records, std::size_t& offset);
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
  std::size_t ChunkAt(std::int64_t pos) const;
  std::size_t recordSize_;
  int fd_ = -1;  // the file read, or the replacing_'s new file while it is written
  int result_ = 0;
  std::string path_;           // the host name of the file (the final name when creating)
  Replacement replacing_;      // active while a replacing create is uncommitted
  std::int64_t pos_ = 0;       // byte offset of the next record
  std::int64_t bufStart_ = 0;  // byte offset of buf_[0]
  std::vector<char> buf_;      // bytes of the file read ahead
  std::size_t held_ = 0;       // how many of them, from bufStart_ (the rest is room)

  // The size of the file read as its open found it; -1 for a file created.
  std::int64_t openedSize_ = -1;
};

}  // namespace dos
