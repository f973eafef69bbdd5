#include "editor/editor.h"

#include <cstddef>

#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/video.h"
#include "screen/boxes.h"
#include "screen/writer.h"

namespace {

// Key codes of the editor: a plain key is its character, an extended key is
// 128 + its scan code (to 8 bits). A character typed with Alt and the keypad
// whose code is one of the extended ones acts as that key.
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEscape = 27;
constexpr uint8_t kHome = 128 + platform::scan::kHome;    // 199
constexpr uint8_t kLeft = 128 + platform::scan::kLeft;    // 203
constexpr uint8_t kRight = 128 + platform::scan::kRight;  // 205
constexpr uint8_t kEnd = 128 + platform::scan::kEnd;      // 207
constexpr uint8_t kIns = 128 + platform::scan::kIns;      // 210
constexpr uint8_t kDel = 128 + platform::scan::kDel;      // 211

constexpr uint8_t kInsertState = 0x80;  // bit of the keyboard flags

using Accepts = bool (*)(uint8_t code);

bool WordChar(uint8_t c) { return c >= 0x21 && c <= 0x7E; }
bool TextChar(uint8_t c) { return c >= 0x20 && c <= 0x7E; }
bool DigitChar(uint8_t c) { return c == ' ' || (c >= '0' && c <= '9'); }

uint8_t ReadKeyCode() {
  int ch = platform::ReadKey();
  if (ch == 0 && platform::KeyPressed())
    return static_cast<uint8_t>((128 + platform::ReadKey()) & 0xFF);
  return static_cast<uint8_t>(ch & 0xFF);
}

// The field on the page and the text being edited in it.
struct Field {
  uint8_t column, row, width, attribute;
  ShortString text;
  std::size_t cursor = 1;  // 1..text.size() + 1

  // At most `width` characters of s.
  ShortString Fit(const ShortString& s) const { return Cut(s, width); }

  // Rewrites the whole field: the text, then blanks up to the width.
  void Show() {
    text = Fit(text);
    ShortString cells = text;
    cells.resize(width, ' ');
    FastWrite(column, row, attribute, cells);
    Place();
  }

  // The console cursor on the cell of the edit position. Right of a field
  // that ends at column 80 that cell is off the window, and GotoXY leaves the
  // cursor where it was.
  void Place() const { platform::GotoXY(column + static_cast<int>(cursor) - 1, row); }
};

void EditField(uint8_t column, uint8_t row, uint8_t width, uint8_t foreground, uint8_t background,
               ShortString& text, uint16_t& result, Accepts accepts) {
  // A field wider than the page is taken as a field of the page's width, so
  // that it starts at column 1 and the cursor never goes past column 81.
  if (width > platform::kColumns) width = platform::kColumns;
  if (column < 1 || column > platform::kColumns) column = 1;
  if (column + width - 1 > platform::kColumns) column = static_cast<uint8_t>(81 - width);
  if (row < 1 || row > platform::kRows) row = 1;

  Field field{column, row, width, MakeAttr(foreground, background), {}};
  bool fresh = true;
  field.text = field.Fit(text);
  result = 1;
  bool insert = (platform::KeyboardFlags() & kInsertState) != 0;
  bool done = false;
  // The cursor starts on the first cell, so that the opening Show puts the
  // console cursor there before it moves right of the text.
  field.cursor = 1;
  field.Show();
  field.cursor = field.text.size() + 1;
  field.Place();

  while (!done) {
    uint8_t code = ReadKeyCode();
    std::size_t& cursor = field.cursor;
    ShortString& work = field.text;
    switch (code) {
      case kRight:
        if (cursor <= width && cursor <= work.size()) {
          ++cursor;
          field.Place();
        }
        fresh = false;
        break;
      case kLeft:
        if (cursor > 1) {
          --cursor;
          field.Place();
        }
        fresh = false;
        break;
      case kHome:
        cursor = 1;
        field.Place();
        fresh = false;
        break;
      case kEnd:
        if (cursor <= width) {
          cursor = work.size() + 1;
          field.Place();
        }
        fresh = false;
        break;
      case kIns:
        insert = !insert;
        fresh = false;
        break;
      case kDel:
        if (cursor <= work.size()) {
          work.erase(cursor - 1, 1);
          field.Show();
        }
        fresh = false;
        break;
      case kBackspace:
        if (cursor > 1) {
          --cursor;
          work.erase(cursor - 1, 1);
          field.Show();
        }
        fresh = false;
        break;
      case kEscape:
        if (fresh) {
          done = true;
        } else {
          work = field.Fit(text);
          fresh = true;
          field.Show();
          cursor = work.size() + 1;
          field.Place();
        }
        break;
      case kEnter:
        done = true;
        text = field.Fit(work);
        result = 0;
        break;
      default:
        if (!accepts(code)) break;
        if (fresh) {
          work.clear();
          cursor = 1;
        }
        fresh = false;
        if (insert) {
          // A full field takes nothing.
          if (work.size() < width) {
            work.insert(cursor - 1, 1, static_cast<char>(code));
            if (cursor <= width) ++cursor;
          }
        } else {
          // At the end of a full field the character goes past the width and
          // Show cuts it off again.
          if (cursor <= work.size()) work.erase(cursor - 1, 1);
          work.insert(cursor - 1, 1, static_cast<char>(code));
          if (cursor <= width) ++cursor;
        }
        field.Show();
        break;
    }
  }
}

}  // namespace

void EditWord(uint8_t column, uint8_t row, uint8_t width, uint8_t foreground, uint8_t background,
              ShortString& text, uint16_t& result) {
  EditField(column, row, width, foreground, background, text, result, WordChar);
}

void EditText(uint8_t column, uint8_t row, uint8_t width, uint8_t foreground, uint8_t background,
              ShortString& text, uint16_t& result) {
  EditField(column, row, width, foreground, background, text, result, TextChar);
}

void EditDigits(uint8_t column, uint8_t row, uint8_t width, uint8_t foreground, uint8_t background,
                ShortString& text, uint16_t& result) {
  EditField(column, row, width, foreground, background, text, result, DigitChar);
}
