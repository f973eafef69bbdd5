// What the fuzz targets share: the input read as a few fields, the key words
// of a key script, and the files of a small tree as bytes. make_corpus writes
// its seeds with the same pieces, so a seed means what a target reads.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bbsfixture.h"
#include "platform/pc/headless.h"
#include "platform/pc/keyboard.h"

namespace fuzz {

// The input as fields: bytes, 16-bit little-endian words and pieces (a word
// of length, then that many bytes). Past the end a field reads as zero or as
// empty, so every input means something.
class Input {
 public:
  Input(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool AtEnd() const { return pos_ >= size_; }
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint16_t Word() {
    uint8_t low = Byte();
    return static_cast<uint16_t>(low | Byte() << 8);
  }
  std::string Piece() { return Take(Word()); }
  std::string Rest() { return Take(size_ - pos_); }

 private:
  std::string Take(std::size_t n) {
    n = std::min(n, size_ - pos_);
    std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    return s;
  }
  const uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// Writes fields that Input reads back.
struct Output {
  std::string bytes;
  Output& Byte(uint8_t b) {
    bytes += static_cast<char>(b);
    return *this;
  }
  Output& Word(uint16_t w) { return Byte(w & 0xFF).Byte(w >> 8); }
  Output& Piece(const std::string& s) {
    Word(static_cast<uint16_t>(s.size()));
    bytes += s.substr(0, 0xFFFF);
    return *this;
  }
  Output& Rest(const std::string& s) {
    bytes += s;
    return *this;
  }
};

// Key scripts: one byte a key, so that a few mutations make a key that the
// screens know. 20h..7Eh type that character (with its scan code); 80h..FEh
// are the extended key of scan code b - 80h (Up is C8h); below 20h the key
// of kNamedKeys[b % size]; FFh and the next two bytes are any word at all.
enum NamedKey : uint8_t {
  kEnterByte,
  kEscByte,
  kTabByte,
  kBackspaceByte,
  kCtrlBreakByte,  // the zero word
  kNamedKeyCount
};
inline uint16_t NamedKeyWord(uint8_t index) {
  switch (index % kNamedKeyCount) {
    case kEnterByte:
      return platform::CharKey('\r');
    case kEscByte:
      return platform::CharKey('\x1B');
    case kTabByte:
      return platform::CharKey('\t');
    case kBackspaceByte:
      return platform::CharKey('\b');
    default:
      return 0;
  }
}

// The rest of the input as a key script.
inline std::vector<uint16_t> KeyWords(Input& in) {
  std::vector<uint16_t> keys;
  while (!in.AtEnd()) {
    uint8_t b = in.Byte();
    if (b == 0xFF)
      keys.push_back(in.Word());
    else if (b >= 0x80)
      keys.push_back(platform::ScanKey(static_cast<uint8_t>(b - 0x80)));
    else if (b >= 0x20 && b < 0x7F)
      keys.push_back(platform::CharKey(static_cast<char>(b)));
    else
      keys.push_back(NamedKeyWord(b));
  }
  return keys;
}

// The script byte of an extended key.
inline char Extended(uint8_t scan) { return static_cast<char>(0x80 + scan); }
inline char Named(NamedKey key) { return static_cast<char>(key); }

// The regular files under root, by path relative to it, with their bytes.
using Tree = std::map<std::string, std::string>;

inline Tree ReadTree(const std::string& root) {
  namespace fs = std::filesystem;
  Tree tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && !entry.is_symlink())
      tree[fs::relative(entry.path(), root).string()] = fixture::ReadFile(entry.path());
  }
  return tree;
}

// Removes everything below root, keeping root.
inline void ClearDir(const std::string& root) {
  for (const auto& entry : std::filesystem::directory_iterator(root))
    std::filesystem::remove_all(entry.path());
}

// Whether a path names a hidden file (one of the temporary files that the
// program writes beside a list or configuration before it commits them).
inline bool Hidden(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return path[slash == std::string::npos ? 0 : slash + 1] == '.';
}

// The run lock's file, which a run leaves beside its Master list.
inline bool IsRunLockFile(const std::string& path) {
  return std::filesystem::path(path).filename() == fixture::kRunLockFile;
}

}  // namespace fuzz
