#include "lists/weblinks.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "lists/codes16.h"
#include "lists/webtext.h"
#include "platform/dos/fileinfo.h"
#include "platform/sys/curdir.h"

namespace {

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
  const std::string relative = platform::PathFromFileTo(fromHost, toHost);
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
  prefix_[0] = 'a';
  char* end = PutNumber(prefix_ + 1, number);
  *end++ = '-';
  prefixSize_ = static_cast<std::size_t>(end - prefix_);
}

namespace {

// Whether the name's bytes are all their own in an id; 16 of them looked at
// at once, the lanes past its end left out.
bool OwnId(std::string_view name) {
  constexpr Codes kLane = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  const auto* codes = reinterpret_cast<const unsigned char*>(name.data());
  for (std::size_t i = 0; i < name.size(); i += 16) {
    Codes v = Load16(codes + i);
    Codes lower = v | 0x20;
    Lanes own = (lower - 'a' < 26) | (v - '0' < 10) | (v == '-') | (v == '.');
    auto left = static_cast<unsigned char>(std::min<std::size_t>(16, name.size() - i));
    if (AnyFlag(~own & (kLane < left))) return false;
  }
  return true;
}

}  // namespace

char* RowIds::Put(char* at, std::string_view name, uint32_t seen) const {
  std::memcpy(at, prefix_, sizeof prefix_);
  at += prefixSize_;
  // Most names are their own id: copied 16 bytes at a time.
  if (OwnId(name)) {
    at = PutPlainText(at, name);
  } else {
    for (char ch : name) {
      auto c = static_cast<unsigned char>(ch);
      if (kIdBytes.own[c]) {
        *at++ = ch;
      } else {
        *at++ = '_';
        *at++ = kHex[c >> 4];
        *at++ = kHex[c & 15];
      }
    }
  }
  if (seen > 1) {
    *at++ = '~';
    at = PutNumber(at, seen);
  }
  return at;
}

void NameCounts::Area() {
  ++area_;  // every slot of an earlier area counts as empty
  used_ = 0;
}

uint32_t NameCounts::Add(const char (&name)[16], std::size_t size) {
  uint64_t word[2];
  std::memcpy(word, name, sizeof word);
  constexpr uint64_t kMix = 0x9E3779B97F4A7C15ull;
  uint64_t hash = (word[0] ^ size) * kMix;
  hash = (hash ^ hash >> 29 ^ word[1]) * kMix;
  return ++Count(hash ^ hash >> 31);
}

void NameCounts::Grow() {
  std::vector<Slot> slots(2 * slots_.size());
  std::swap(slots, slots_);
  used_ = 0;
  for (const Slot& slot : slots)
    if (slot.area == area_) Count(slot.hash) = slot.count;
}

// The host paths of the run's pages, as the file layer resolves their
// names, by their targets' places in targets; empty for one that does not
// resolve.
std::vector<std::string> PagePlaces(const WebTargets& targets) {
  std::vector<std::string> places;
  for (const WebTarget& target : targets) {
    int err = 0;
    std::string host = dos::ResolveName(target.file, err);
    places.push_back(err ? std::string() : host);
  }
  return places;
}

// The links of the page of targets[which] (made with list): to the run's
// other outputs, from its own directory.
void SetLinks(RunInfo& info, const ListRow& list, const WebTargets& targets,
              const std::vector<std::string>& places, std::size_t which) {
  const std::string& self = places[which];
  auto href = [&](OutputKind kind, auto takes) {
    for (std::size_t i = 0; i < targets.size(); ++i)
      if (targets[i].format->kind == kind && takes(targets[i].format->list))
        return places[i].empty() || self.empty() ? std::string() : RelativeHref(self, places[i]);
    return std::string();
  };
  auto is = [](ListKind kind) { return [kind](ListKind of) { return of == kind; }; };
  auto any = [](ListKind) { return true; };
  info.masterPage = href(OutputKind::kPage, is(kMasterList));
  info.recentPage = href(OutputKind::kPage, is(kRecentList));
  info.otherPage = href(OutputKind::kPage, [&](ListKind of) { return of != list.kind; });
  info.json = href(OutputKind::kJson, is(list.kind));
  info.feed = href(OutputKind::kFeed, any);
  info.self = self.empty() ? std::string() : RelativeHref(self, self);
}

// The selected areas (by place) whose name another selected area has too.
std::bitset<kMaxAreas> RepeatedAreaNames(const ListRequest& request) {
  // The places sorted by name: the same names side by side.
  std::vector<int> places;
  for (int i = 0; i <= request.lastArea && i < kMaxAreas; ++i)
    if (request.areas[i].Selected) places.push_back(i);
  auto name = [&](int i) { return std::string_view(request.areas[i].Name); };
  std::sort(places.begin(), places.end(), [&](int a, int b) { return name(a) < name(b); });
  std::bitset<kMaxAreas> repeated;
  for (std::size_t k = 1; k < places.size(); ++k) {
    if (name(places[k - 1]) != name(places[k])) continue;
    repeated.set(static_cast<std::size_t>(places[k - 1]));
    repeated.set(static_cast<std::size_t>(places[k]));
  }
  return repeated;
}
