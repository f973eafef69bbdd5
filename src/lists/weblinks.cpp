#include "lists/weblinks.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "lists/webtext.h"

namespace {

std::filesystem::path Absolute(const std::string& host) {
  std::error_code failed;  // the path as it is, then
  std::filesystem::path path = std::filesystem::absolute(host, failed);
  return (failed ? std::filesystem::path(host) : path).lexically_normal();
}

bool Unreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

constexpr char kHex[] = "0123456789ABCDEF";

// Whether a byte of a name is its own in a row's id.
constexpr bool IdByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.';
}

struct IdBytes {
  bool own[256];
};
constexpr IdBytes MakeIdBytes() {
  IdBytes t{};
  for (int c = 0; c < 256; ++c) t.own[c] = IdByte(static_cast<unsigned char>(c));
  return t;
}
constexpr IdBytes kIdBytes = MakeIdBytes();

}  // namespace

std::string RelativeHref(const std::string& fromHost, const std::string& toHost) {
  std::filesystem::path to = Absolute(toHost);
  std::string relative = to.lexically_relative(Absolute(fromHost).parent_path()).generic_string();
  if (relative.empty()) relative = to.filename().string();
  std::string href;
  for (char ch : relative) {
    auto c = static_cast<unsigned char>(ch);
    if (Unreserved(c) || c == '/') {
      href += ch;
    } else {
      href += '%';
      href += kHex[c >> 4];
      href += kHex[c & 15];
    }
  }
  return href;
}

std::string JoinUrl(std::string_view url, std::string_view href) {
  std::string base(url);
  if (base.empty() || base.back() != '/') base += '/';
  // The scheme's "//" and the host stay: steps up stop at the first "/" of the path.
  std::size_t root = base.find('/', base.find("//") + 2);
  while (href.starts_with("../")) {
    href.remove_prefix(3);
    std::size_t up = base.rfind('/', base.size() - 2);
    if (up == std::string::npos || up < root) continue;
    base.resize(up + 1);
  }
  return base + std::string(href);
}

void RowIds::Area(uint16_t number) {
  number_ = number;
  if (used_ == 0) return;
  std::fill(hashes_.begin(), hashes_.end(), 0);
  used_ = 0;
}

uint32_t& RowIds::Count(uint64_t hash) {
  if (2 * (used_ + 1) > hashes_.size()) {  // grown to keep the table half empty
    std::vector<uint64_t> hashes(2 * hashes_.size());
    std::vector<uint32_t> counts(hashes.size());
    std::swap(hashes, hashes_);
    std::swap(counts, counts_);
    used_ = 0;
    for (std::size_t i = 0; i < hashes.size(); ++i)
      if (hashes[i]) Count(hashes[i]) = counts[i];
  }
  std::size_t mask = hashes_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    if (hashes_[i] == hash) return counts_[i];
    if (hashes_[i] == 0) {
      hashes_[i] = hash;
      counts_[i] = 0;
      ++used_;
      return counts_[i];
    }
  }
}

char* RowIds::Put(char* at, std::string_view name) {
  *at++ = 'a';
  at = PutNumber(at, number_);
  *at++ = '-';
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (char ch : name) {
    auto c = static_cast<unsigned char>(ch);
    hash = (hash ^ c) * 1099511628211ull;
    if (kIdBytes.own[c]) {
      *at++ = ch;
    } else {
      *at++ = '_';
      *at++ = kHex[c >> 4];
      *at++ = kHex[c & 15];
    }
  }
  uint32_t seen = ++Count(hash ? hash : 1);
  if (seen > 1) {
    *at++ = '~';
    at = PutNumber(at, seen);
  }
  return at;
}
