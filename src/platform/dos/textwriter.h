// A text file written through an output buffer as a Replacement of the file
// of its name, a long one on threads of its own.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dos/replacement.h"
#include "platform/dos/sidefile.h"

namespace dos {

// A text file written through an output buffer, as a Replacement of the
// file of its name; Commit() puts it in place once complete. Destroyed
// uncommitted (a run that failed), it drops the new file and the previous
// file of that name stays whole.
class WriteBehind;

class TextWriter {
 public:
  // ownThreads: whether a long file may be written from threads of its own
  // (not for a file that is written from a helper thread already).
  explicit TextWriter(std::size_t bufferSize = 5120, bool ownThreads = true);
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
  // Opens side beside the new file, for bytes that AppendSide puts after
  // what is written meanwhile.
  int OpenSide(SideFile& side);
  // Puts side's bytes after everything written so far and closes it.
  // Nothing more is written to the file after it but by Commit.
  int AppendSide(SideFile& side);
  int Commit();
  int IOResult() const { return result_; }
  const std::string& HostPath() const { return path_; }

 private:
  int FlushBuffer();
  int WriteOut(std::string_view bytes);
  bool EndThreads();
  int WriteOutAll();
  void Drop();
  int Fd() const { return replacing_.Fd(); }  // the new file, while it is written
  std::size_t cap_;
  bool ownThreads_;
  int result_ = 0;
  std::string buf_;
  std::string path_;
  Replacement replacing_;
  off_t written_ = 0;                         // bytes written to the file so far
  off_t toDiskStarted_ = 0;                   // bytes whose writing to the disk has been started
  std::unique_ptr<WriteBehind> writeBehind_;  // the writing thread of a long file
};

}  // namespace dos
