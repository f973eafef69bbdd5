#include "setup/configscreen.h"

#include <string>
#include <string_view>

#include "config/config.h"
#include "editor/editor.h"
#include "platform/pc/console.h"
#include "screen/boxes.h"
#include "screen/strings.h"
#include "setup/choices.h"
#include "setup/frame.h"

namespace {

constexpr int kItemCount = 11;
constexpr uint8_t kValueColumn = 32;
constexpr uint8_t kDaysRow = 10, kBorderRow = 20;
constexpr uint8_t kHintColumn = 37;    // the arrows of the border-style picker
constexpr uint8_t kNumberColumn = 41;  // and the style's number after them

// Where the screen is: the highlighted setting, the key last read and the
// Days recent text that its field starts from.
struct ScreenState {
  int current = 1;
  uint16_t lastKey = 0;
  ShortString daysText;
};

// The labels of the settings, on rows 10 to 20.
constexpr const char* kLabels[kItemCount] = {
    " Days recent   ", " Show offline  ", " Show unval    ", " Archive cmd   ",
    " Master arc    ", " Master file   ", " Master header ", " Recent arc    ",
    " Recent file   ", " Recent header ", " Box border    ",
};
constexpr ChoiceColumn kSettingLabels = {16, 10, 0, 2, 7, 0, kLabels};

// Settings 2 and 3, the switches, on rows 11 and 12.
constexpr uint8_t ConfigRecord::*kSwitches[2] = {&ConfigRecord::ShowOffline,
                                                 &ConfigRecord::ShowUnval};

// Settings 4 to 10, the texts, on rows 13 to 19.
struct TextSetting {
  NameKind kind;
  PString<40> ConfigRecord::*field;
};
constexpr TextSetting kTexts[7] = {
    {kCommandText, &ConfigRecord::ArchiveCmd}, {kFileName, &ConfigRecord::MasterArc},
    {kFileName, &ConfigRecord::MasterFile},    {kFileName, &ConfigRecord::MasterHeader},
    {kFileName, &ConfigRecord::RecentArc},     {kFileName, &ConfigRecord::RecentFile},
    {kFileName, &ConfigRecord::RecentHeader},
};

uint8_t RowOf(int item) { return static_cast<uint8_t>(9 + item); }

ShortString YesNo(uint8_t value) { return value != 0 ? "Yes" : "No "; }

void WriteValue(uint8_t row, const ShortString& text) { WriteAt(kValueColumn, row, 0, 2, text); }

// The line character that shows a border style; a space for style 1 and
// for numbers that are no style.
char SampleChar(uint8_t style) {
  constexpr char kSampleChars[8] = {' ', ' ', '\xC4', '\xCD', '\xDA', '\xD5', '\xD6', '\xC9'};
  return style >= 1 && style <= 7 ? kSampleChars[style] : ' ';
}

// The number of a border style as the picker shows it; a space for numbers
// that are no style.
ShortString StyleDigit(uint8_t style) {
  return ShortString(1, style >= 1 && style <= 7 ? static_cast<char>('0' + style) : ' ');
}

bool IsSmall(char c) { return c >= 'a' && c <= 'z'; }
char Capital(char c) { return IsSmall(c) ? static_cast<char>(c - 0x20) : c; }

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of a run of digits in a base, or -1 when the run is empty,
// holds another character or goes past `limit`.
long DigitsValue(std::string_view digits, int base, long limit) {
  if (digits.empty()) return -1;
  long value = 0;
  for (char c : digits) {
    int digit = DigitValue(c);
    if (digit < 0 || digit >= base) return -1;
    value = value * base + digit;
    if (value > limit) return -1;
  }
  return value;
}

void ShowValues(const ScreenState& screen) {
  WriteValue(kDaysRow, screen.daysText);
  for (int i = 0; i < 2; ++i) WriteValue(RowOf(2 + i), YesNo(Config.*kSwitches[i]));
  for (int i = 0; i < 7; ++i) WriteValue(RowOf(4 + i), (Config.*kTexts[i].field).str());
  ShowBorderSample(false, Config.BoxBorder);
}

void EditDaysRecent(ScreenState& screen) {
  uint16_t result;
  // Five wide, so that every value up to 65535 opens whole.
  ShowCursor(true);
  EditText(kValueColumn, kDaysRow, 5, 7, 0, screen.daysText, result);
  ShowCursor(false);
  screen.daysText = TrimRight(TrimLeft(screen.daysText));
  Config.DaysRecent.set(DaysRecentValue(screen.daysText));
  screen.daysText = std::to_string(Config.DaysRecent.get());
  WriteValue(kDaysRow, "     ");
  WriteValue(kDaysRow, screen.daysText);
}

void ToggleSwitch(int item) {
  uint8_t& value = Config.*kSwitches[item - 2];
  value = value == 0 ? 1 : 0;
  WriteValue(RowOf(item), YesNo(value));
}

void EditTextSetting(int item) {
  const TextSetting& setting = kTexts[item - 4];
  PString<40>& field = Config.*setting.field;
  field.assign(EditName(RowOf(item), setting.kind, field.str()));
}

// Left and Right step through the seven styles, wrapping at both ends;
// Enter or Esc ends the picker with the style shown.
void PickBorderStyle(ScreenState& screen) {
  do {
    ShowBorderSample(true, Config.BoxBorder);
    WriteAt(kHintColumn, kBorderRow, 0, 2, "\x1B \x1A");
    // The number tells the styles apart where the line characters cannot
    // be shown (a terminal without them draws several alike).
    WriteAt(kNumberColumn, kBorderRow, 0, 2, StyleDigit(Config.BoxBorder));
    screen.lastKey = GetKey();
    if (screen.lastKey == key::kRight) ++Config.BoxBorder;
    if (screen.lastKey == key::kLeft) --Config.BoxBorder;
    if (Config.BoxBorder > 7) Config.BoxBorder = 1;
    if (Config.BoxBorder == 0) Config.BoxBorder = 7;
  } while (screen.lastKey != key::kEnter && screen.lastKey != key::kEsc);
  // The Esc that ends the picker does not end the screen too.
  screen.lastKey = 0;
  ShowBorderSample(false, Config.BoxBorder);
  WriteAt(kHintColumn, kBorderRow, 0, 2, "   ");
  WriteAt(kNumberColumn, kBorderRow, 0, 2, " ");
}

void EditSetting(ScreenState& screen) {
  int item = screen.current;
  if (item == 1) {
    EditDaysRecent(screen);
  } else if (item <= 3) {
    ToggleSwitch(item);
  } else if (item <= 10) {
    EditTextSetting(item);
  } else {
    PickBorderStyle(screen);
  }
}

}  // namespace

void ConfigScreen() {
  ScreenState screen;
  screen.daysText = std::to_string(Config.DaysRecent.get());
  DrawBox(14, 8, 73, 22, 15, 2, 4);
  PaintChoices(kSettingLabels, 1);
  ShowValues(screen);
  screen.current = 1;
  do {
    screen.lastKey = GetKey();
    switch (screen.lastKey) {
      case key::kUp:
        --screen.current;
        break;
      case key::kDown:
        ++screen.current;
        break;
      case key::kPgUp:
      case key::kHome:
        screen.current = 1;
        break;
      case key::kPgDn:
      case key::kEnd:
        screen.current = kItemCount;
        break;
      case key::kEnter:
        platform::Window(1, 1, 80, 25);
        EditSetting(screen);
        break;
      default:
        break;
    }
    if (screen.current > kItemCount) screen.current = 1;
    if (screen.current == 0) screen.current = kItemCount;
    PaintChoices(kSettingLabels, screen.current);
  } while (screen.lastKey != key::kEsc);
  PaintBackdrop(2);
}

ShortString EditName(uint8_t row, NameKind kind, ShortString current) {
  ShortString text = current;
  uint16_t result;
  ShowCursor(true);
  if (kind == kCommandText) {
    EditText(kValueColumn, row, 40, 7, 0, text, result);
  } else {
    EditWord(kValueColumn, row, 40, 7, 0, text, result);
  }
  ShowCursor(false);
  // However the field was left, the text is trimmed, so that an Esc tidies
  // the old value as well. File names get their capitals; the archive
  // command is a host command line and keeps the case it was typed in.
  text = TrimRight(TrimLeft(text));
  if (!text.empty() && text.back() == '.') text.pop_back();
  if (kind != kCommandText) {
    if (!text.empty()) text[0] = Capital(text[0]);
    std::size_t dot = text.find('.');
    if (dot != ShortString::npos && dot + 1 < text.size()) text[dot + 1] = Capital(text[dot + 1]);
  }
  for (int column = kValueColumn; column <= 72; ++column)
    WriteAt(static_cast<uint8_t>(column), row, 0, 2, " ");
  WriteAt(kValueColumn, row, 0, 2, text);
  return text;
}

void ShowBorderSample(bool active, uint8_t style) {
  ShortString sample = {' ', SampleChar(style), ' '};
  if (active) {
    WriteAt(kValueColumn, kBorderRow, 7, 0, sample);
  } else {
    WriteAt(kValueColumn, kBorderRow, 0, 2, sample);
  }
}

// A whole decimal number from -32768 to 65535, with or without its sign, or
// a whole hexadecimal one from $0 to $FFFF; a negative number is kept in its
// 16-bit two's complement. Anything else is 0.
uint16_t DaysRecentValue(const ShortString& text) {
  std::string_view rest = text;
  long value;
  if (!rest.empty() && rest.front() == '$') {
    value = DigitsValue(rest.substr(1), 16, 0xFFFF);
  } else if (!rest.empty() && rest.front() == '-') {
    value = DigitsValue(rest.substr(1), 10, 32768);
    if (value > 0) value = 65536 - value;
  } else {
    if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
    value = DigitsValue(rest, 10, 65535);
  }
  return value < 0 ? 0 : static_cast<uint16_t>(value);
}
