// The text of a list file, piece by piece. Every function appends its bytes to
// out; MakeList writes them to the list file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bbs/records.h"
#include "platform/dos/namefold.h"
#include "platform/dos/types.h"

struct ListRow;

// The size column of a file line.
enum class SizeMark : uint8_t { kSize, kOffline, kNotValidated };

// The 78 characters between the sides of the grand total's last inner line.
std::string_view CreditText();

// Separators, title line and age line (everything after the header text).
void AppendTitleBlock(std::string& out, const ListRow& list, std::string_view stamp,
                      uint16_t daysRecent);

// The heading of one area: an empty line and three framed lines.
void DrawAreaBox(std::string& out, uint8_t boxBorder, std::string_view areaName);

// One file line with its CR LF; name is the ListedName of the file.
void AppendFileLine(std::string& out, std::string_view name, SizeMark mark, uint32_t size,
                    bool star, std::string_view description);
// The most bytes of a file line with its CR LF.
constexpr std::size_t kMaxFileLine = 255 + 12 + 2 + 255 + 2;
// The same line, with the description of a file record, formed at at (room
// for kMaxFileLine bytes); the end of it.
using Description = decltype(FileRecord::Description);
char* FormFileLine(char* at, std::string_view name, SizeMark mark, uint32_t size, bool star,
                   const Description& description);

// FileName with its spaces removed, in buffer (room for fileName.size() bytes).
std::string_view WithoutBlanks(std::string_view fileName, char* buffer);

// FileName with every space removed: fileName itself when it holds none,
// else the name without them in buffer (room for fileName.size() bytes). A
// name of 8 to 16 bytes, nearly every one, is looked at a word at a time.
inline std::string_view ListedName(std::string_view fileName, char* buffer) {
  std::size_t n = fileName.size();
  if (n < 8 || n > 16) return WithoutBlanks(fileName, buffer);
  uint64_t found = 0;
  for (uint64_t w : {dos::Load8(fileName.data()), dos::Load8(fileName.data() + n - 8)}) {
    uint64_t x = w ^ (' ' * dos::kOnes);  // a zero byte where a blank was
    found |= (x - dos::kOnes) & ~x & dos::kHighs;
  }
  return found ? WithoutBlanks(fileName, buffer) : fileName;
}

void AppendAreaTotal(std::string& out, uint64_t files, uint64_t bytes);

// The two empty lines and the framed grand total.
void AppendGrandTotal(std::string& out, uint64_t files, uint64_t bytes);
