#include "lists/layout.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

#include "lists/listrows.h"
#include "run/version.h"
#include "screen/frames.h"

namespace {

constexpr std::string_view kCrLf = "\r\n";

// The frames of an area heading by BoxBorder 1 to 7; styles outside 1..7
// never come from the settings screen and get the default double-line frame.
const FrameChars& BoxStyle(uint8_t boxBorder) {
  static constexpr int kByBorder[7] = {0, 5, 6, 1, 4, 3, 2};
  return kFrames[kByBorder[(boxBorder >= 1 && boxBorder <= 7) ? boxBorder - 1 : 6]];
}

void AppendNumber(std::string& out, uint64_t value) {
  char digits[24];
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

void AppendSeparator(std::string& out, const ListRow& list) {
  out += "  ";
  out.append(list.separatorWidth, '\xFE');
  out += kCrLf;
}

}  // namespace

std::string_view CreditText() {
  constexpr std::string_view kBefore = "    Pelorin v",
                             kAfter = " - file lists for your BBS - made by the Pelorin project";
  constexpr std::size_t kWidth = 78;
  static_assert(kBefore.size() + kVersionNumber.size() + kAfter.size() <= kWidth);
  static const std::string credit = [&] {
    std::string text = std::string(kBefore) + std::string(kVersionNumber) + std::string(kAfter);
    return text + std::string(kWidth - text.size(), ' ');
  }();
  return credit;
}

void AppendTitleBlock(std::string& out, const ListRow& list, std::string_view stamp,
                      uint16_t daysRecent) {
  AppendSeparator(out, list);
  out += "\n     This list created ";
  out += stamp;
  out += kCrLf;
  out += list.ageLine;
  AppendNumber(out, daysRecent);
  out += " days old.\r\n\n";
  AppendSeparator(out, list);
}

void DrawAreaBox(std::string& out, uint8_t boxBorder, std::string_view areaName) {
  const FrameChars& c = BoxStyle(boxBorder);
  std::size_t rule = areaName.size() + 2;
  out += "\r\n ";
  out += c.topLeft;
  out.append(rule, c.horizontal);
  out += c.topRight;
  out += "\r\n ";
  out += c.vertical;
  out += ' ';
  out += areaName;
  out += ' ';
  out += c.vertical;
  out += "\r\n ";
  out += c.bottomLeft;
  out.append(rule, c.horizontal);
  out += c.bottomRight;
  out += "\n\r\n";
}

// Copies n bytes; those of a file name (at most 16) without a library call.
char* CopyBytes(char* to, const char* from, std::size_t n) {
  if (n >= 8 && n <= 16) {
    uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + n - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + n - 8, &tail, 8);
  } else {
    std::memcpy(to, from, n);
  }
  return to + n;
}

std::string_view WithoutBlanks(std::string_view fileName, char* buffer) {
  if (std::memchr(fileName.data(), ' ', fileName.size()) == nullptr) return fileName;
  std::size_t n = 0;
  for (char c : fileName)
    if (c != ' ') buffer[n++] = c;
  return {buffer, n};
}

// The size column of a size below 10^8: its eight digits formed at once,
// the most significant in the first byte, the zeros before the first other
// digit made blanks.
uint64_t SizeColumn(uint32_t size) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  // Four digits in each half; then two in each quarter; then one a byte.
  uint64_t x = size / 10000 | uint64_t{size % 10000} << 32;
  uint64_t hundreds = (x * 10486 >> 20) & 0x0000007F0000007Full;
  x = hundreds | (x - hundreds * 100) << 16;
  uint64_t tens = (x * 103 >> 10) & 0x000F000F000F000Full;
  x = tens | (x - tens * 10) << 8;
  // The bytes before the first digit that is not 0 (the last one stays).
  int blanks = std::countr_zero(x | uint64_t{1} << 56) / 8;
  uint64_t blanked = blanks ? ~uint64_t{0} >> (64 - 8 * blanks) : 0;
  return ((x + '0' * kOnes) & ~blanked) | (' ' * kOnes & blanked);
}

// The columns of a file line before its description, formed at line (room
// for 255 + 12 + 2 bytes); the end of them.
[[gnu::always_inline]] inline char* FormLineStart(char* line, std::string_view name, SizeMark mark,
                                                  uint32_t size, bool star) {
  // The name's column is laid as blanks first and written over.
  std::memset(line, ' ', 16);
  std::size_t n = std::min<std::size_t>(name.size(), 255);
  char* at = line + std::max<std::size_t>(n, 12);
  CopyBytes(line, name.data(), n);
  switch (mark) {
    case SizeMark::kOffline:
      at = std::copy_n(" Offline", 8, at);
      break;
    case SizeMark::kNotValidated:
      at = std::copy_n(" NOT Val", 8, at);
      break;
    case SizeMark::kSize:
      // Right-aligned in eight columns; a file's size has seven digits at most.
      if (size < 100'000'000) {
        uint64_t column = SizeColumn(size);
        std::memcpy(at, &column, 8);
        at += 8;
      } else {
        at = std::to_chars(at, at + 12, size).ptr;
      }
      break;
  }
  *at++ = ' ';
  *at++ = star ? '*' : ' ';
  return at;
}

void AppendFileLine(std::string& out, std::string_view name, SizeMark mark, uint32_t size,
                    bool star, std::string_view description) {
  // Formed in one piece and appended at once.
  char line[kMaxFileLine];
  char* at = FormLineStart(line, name, mark, size, star);
  at = CopyBytes(at, description.data(), std::min<std::size_t>(description.size(), 255));
  *at++ = '\r';
  *at++ = '\n';
  out.append(line, static_cast<std::size_t>(at - line));
}

char* FormFileLine(char* at, std::string_view name, SizeMark mark, uint32_t size, bool star,
                   const Description& description) {
  at = FormLineStart(at, name, mark, size, star);
  // The description's whole room is copied, a fixed size: no library call.
  std::memcpy(at, description.text, sizeof description.text);
  at += description.size();
  *at++ = '\r';
  *at++ = '\n';
  return at;
}

void AppendAreaTotal(std::string& out, uint64_t files, uint64_t bytes) {
  out += "\r\n> Total of ";
  AppendNumber(out, files);
  out += " files (";
  AppendNumber(out, bytes);
  out += " bytes) in this Area\r\n\r\n";
}

void AppendGrandTotal(std::string& out, uint64_t files, uint64_t bytes) {
  out += "\r\n\r\n";
  out += '\xC9';
  out.append(78, '\xCD');
  out += "\xBB\r\n";

  std::string left = "\xBA Total number of files : ";
  AppendNumber(left, files);
  std::string right = "Total number of bytes : ";
  AppendNumber(right, bytes);
  right += " \xBA";
  out += left;
  if (left.size() + right.size() < 80) out.append(80 - left.size() - right.size(), ' ');
  out += right;
  out += kCrLf;

  out += '\xBA';
  out.append(78, ' ');
  out += "\xBA\r\n\xBA";
  out += CreditText();
  out += "\xBA\r\n\xC8";
  out.append(78, '\xCD');
  out += "\xBC\r\n";
}
