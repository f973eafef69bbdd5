// The regular files of one directory, read from the system into a hashed
// index of their folded names, and the search of one name in it.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/dos/mappedwords.h"

namespace dos {

// The regular files of one directory, lower-cased; each entry in packed is
// the name's words, zero-padded, and a word of zeros after a name that fills
// its last word (no name holds a NUL, so each entry ends with a zero byte).
// table holds first the slots of an open-addressing hash table, their count
// a power of two with a quarter of them at least empty: each slot holds the
// upper 24 bits of an entry's hash and its name's length in its upper half
// (its tag), and its position + 1 in the lower (0 = empty), so that a name
// that is not there (most of them) is told apart without reading the
// entries. For a directory of up to some thousands of files a filter of eight
// bits a slot follows, one bit set for each entry's hash: most names that are
// not there are told by it alone, and its few thousand bytes stay in the
// processor's cache while the list's records and lines stream past, where the
// slots would not.
struct DirEntries {
  MappedWords packed;
  MappedWords table;
  std::size_t slotCount = 0;
  bool filtered = false;
  uint64_t lastUse = 0;  // when the directory cache used it last
  std::size_t Bytes() const { return packed.Bytes() + table.Bytes(); }
  const uint64_t* Filter() const { return table.data() + slotCount; }
};

// Asked after each buffer of entries read whether the entries may take this
// many bytes; owner is what the reader was given with it. False stops the
// reading.
using MayHold = bool (*)(void* owner, std::size_t bytes);

// Reads the directory open on fd (and closes it). Hidden names (a leading
// ".") are left out, as is everything that is not a regular file. The entries
// come a buffer at a time, on the stack; those of a directory of a few pages
// are kept on the heap, but where mayHold is given: a reader thread takes
// nothing from the heap. mayHold (none: any size) is asked, after each
// buffer, about the bytes the entries will take; when it says no, the
// reading stops and nothing is kept. A read that fails keeps what came before
// it, as readdir does. whole tells whether all of the directory was read. The room is taken at
// once from the directory's own size (twice it holds the entries of the usual
// file systems; only what is written becomes resident), so that it seldom
// grows. reuse, when given, holds the entries of a directory no longer
// needed: their memory is taken for the new ones (with mayHold, only memory
// mapped, never the heap's).
DirEntries ReadEntries(int fd, const struct stat& st, MayHold mayHold, void* owner, bool& whole,
                       DirEntries* reuse = nullptr);

// Whether the directory holds a file of this name, matched
// case-insensitively.
bool Contains(const DirEntries& dir, std::string_view name);

}  // namespace dos
