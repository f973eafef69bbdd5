// The DOS file services on POSIX: DOS names, record files and text files.
//
// DOS names: '\' and '/' both separate directories; a leading "X:" maps to the
// host directory named by PELORIN_DRIVE_X (unmapped: error 3). A name is
// walked once, a directory descriptor at a time (platform/walk.h): each
// component is matched exactly first, then case-insensitively against the
// entries of the directory the walk has open. Names are used whole, up to 255
// characters (DOS cut full names to 79; a host path has no such limit).
//
// A file opened for reading follows a symbolic link on its way as the
// kernel's rule for shared directories has it: in a world-writable sticky
// directory only a link of this user or of the directory's owner, elsewhere
// every link; a link refused gives 5.
//
// Every operation leaves its DOS error number in IOResult() (0 = success).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// Resolves a DOS name to a host path. For an existing file (or directory) the
// result names it in its existing spelling; for a name whose last component
// does not exist, the result keeps the spelling given for that component.
// err gets 0, or 3 when a directory on the way (or the drive) is missing.
std::string ResolveName(std::string_view dosName, int& err);

// What a DOS name stands for on the host, to tell whether two names are one
// file: an existing file by its device and inode, a file that does not exist
// yet by its directory's device and inode and its name (letter case aside, as
// DOS would). named is false for a name that can name no file (a directory on
// the way is missing).
struct FileIdentity {
  bool named = false;
  bool exists = false;
  std::uint64_t dev = 0, ino = 0;
  std::string name;        // of a file that does not exist yet
  std::uint64_t size = 0;  // of a file that exists
};
// err gets 0, or the error number when the file system could not tell.
FileIdentity IdentityOf(std::string_view dosName, int& err);
bool SameFile(const FileIdentity& a, const FileIdentity& b);

// The file that replaces a target once complete, for RecordFile and
// TextWriter. Where the file system allows, it has no name until the commit
// links it beside the target and renames it over the target, so that a run
// killed at any point leaves nothing behind; elsewhere it is created under a
// name that carries the process id (".<name>.pelorin-<pid>-<n>.tmp"), and a
// later replacement of the same target removes those whose process is gone.
// The target's final component, and each directory on the way, is followed
// through a symbolic link only when the link belongs to this user or to root;
// otherwise the create is refused (5). The new file is made, put in place and
// flushed through the descriptor of the directory that the walk ended at.
class Replacement {
 public:
  Replacement() = default;
  ~Replacement() {
    int none = -1;
    Discard(none);
  }
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;
  // Resolves dosName to path and opens the new file on fd.
  int Create(std::string_view dosName, std::string& path, int& fd);
  int Commit(int& fd);    // flush, sync, put in place, close fd
  void Discard(int& fd);  // closes fd and leaves the target as it was
  bool Active() const { return dirFd_ >= 0; }

 private:
  int dirFd_ = -1;       // the target's directory
  off_t oldSize_ = 0;    // the size of the file replaced, when there is one
  std::string base_;     // the target's name in it
  std::string tmpName_;  // the named file's name, while it exists
  bool unnamed_ = false;
  bool existed_ = false;
};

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
  std::size_t recordSize_;
  int fd_ = -1;
  int result_ = 0;
  std::string path_;           // the host name of the file (the final name when creating)
  Replacement replacing_;      // active while a replacing create is uncommitted
  std::int64_t pos_ = 0;       // byte offset of the next record
  std::int64_t bufStart_ = 0;  // byte offset of buf_[0]
  std::vector<char> buf_;      // bytes of the file read ahead
};

// A text file read line by line: a line runs up to its CR or LF; an LF right
// after the CR belongs to the line end (CR LF, a lone CR and a lone LF each
// end a line); 255 characters of a line are kept, the rest up to its end is
// dropped; a byte 26 (Ctrl-Z) or the end ends the file.
class TextReader {
 public:
  ~TextReader();
  int Open(std::string_view dosName);
  // Reads one line; returns false at the end of the file (nothing read).
  bool ReadLine(std::string& line);
  // Reads the rest of the text, up to its first Ctrl-Z or its end, into
  // text; false when it holds more than most bytes (text then holds the
  // first most) or a read failed (in IOResult()).
  bool ReadText(std::string& text, std::size_t most);
  // Closes the file and reads the lines of text from now on, as if they
  // were the file's.
  void ReadFrom(std::string_view text);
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

// A text file written through an output buffer, as a Replacement of the
// file of its name; Commit() puts it in place once complete. Destroyed
// uncommitted (a run that failed), it drops the new file and the previous
// file of that name stays whole.
class WriteBehind;

class TextWriter {
 public:
  explicit TextWriter(std::size_t bufferSize = 5120);
  ~TextWriter();
  int CreateReplacing(std::string_view dosName);
  int Write(std::string_view text);
  // Writes text as Write does; once the file is written from a thread of its
  // own, what the buffer holds goes first and text is handed over as it is,
  // not gathered in the buffer.
  int WriteThrough(std::string_view text);
  int WriteLine(std::string_view text);  // text, CR LF
  // Writes what the buffer holds, ends the file's writing thread if it has
  // one and starts the writing of the rest to the disk, so that the commit
  // finds little left to wait for.
  int SyncAhead();
  // Puts bytes before everything written so far, moving that along in the
  // file. Nothing more is written to the file after it but by Commit.
  int Prepend(std::string_view bytes);
  int Commit();
  int IOResult() const { return result_; }
  const std::string& HostPath() const { return path_; }

 private:
  int FlushBuffer();
  int WriteOut(std::string_view bytes);
  bool EndThreads();
  void Drop();
  std::size_t cap_;
  int fd_ = -1;
  int result_ = 0;
  std::string buf_;
  std::string path_;
  Replacement replacing_;
  off_t written_ = 0;  // bytes written to the file so far
  off_t kicked_ = 0;   // bytes whose writing to the disk has been started
  std::unique_ptr<WriteBehind> behind_;
};

}  // namespace dos
