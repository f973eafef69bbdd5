#include "setup/items.h"

#include <algorithm>
#include <string>
#include <vector>

#include "config/config.h"
#include "lists/makelist.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "run/run.h"
#include "screen/boxes.h"
#include "setup/areas.h"
#include "setup/choices.h"
#include "setup/configscreen.h"
#include "setup/frame.h"

namespace {

// The Information panel's lines: the program and its version on row 10, who
// makes it on row 17 and where help is found on rows 18 to 21.
constexpr char kInfoTitle[] = "Pelorin by its project    Version 1.00b \xE1   Compiled 2-25-91";
constexpr char kInfoMaker[] = "The Pelorin project";
constexpr const char* kInfoHelp[4] = {
    "Help: README.md, which comes with the program",
    "The manual page: man pelorin",
    "The options in short: pelorin --help",
    "Keys of every screen: the README's Setup screens",
};
static_assert(sizeof kInfoTitle - 1 == 60);

void DrawListsBox() { DrawBox(42, 7, 53, 10, 0, 4, 4); }

// The pop-up's two lists, on rows 8 and 9 (the list kinds 1 and 2).
constexpr const char* kListNames[2] = {" Master ", " Recent "};
constexpr ChoiceColumn kListChoices = {44, 8, 7, 4, 15, 0, kListNames};

// The pop-up alone on the backdrop after a list run, the list's choice
// highlighted.
void ShowListsBoxAgain(ListKind listKind) {
  platform::Window(1, 1, 80, 25);
  PaintBackdrop(2);
  DrawListsBox();
  PaintChoices(kListChoices, listKind);
}

// What a list run from the pop-up tells: a box below the pop-up from row 14,
// in its colours, as wide as its longest line needs (columns 2 to 79 at
// most, the lines cut to that), until the next key, which does nothing else.
constexpr int kNoteLeft = 42, kNoteTop = 14, kNoteMostWidth = 78;

void ShowNote(ListKind listKind, const std::vector<ShortString>& lines) {
  std::size_t longest = 0;
  for (const ShortString& line : lines) longest = std::max(longest, line.size());
  int width = std::min(static_cast<int>(longest) + 4, kNoteMostWidth);  // frame, a space each side
  int left = std::min(kNoteLeft, 80 - width);
  int bottom = kNoteTop + static_cast<int>(lines.size()) + 1;
  DrawBox(static_cast<int16_t>(left), kNoteTop, static_cast<int16_t>(left + width - 1),
          static_cast<int16_t>(bottom), 0, 4, 4);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    WriteAt(static_cast<uint8_t>(left + 2), static_cast<uint8_t>(kNoteTop + 1 + i), 7, 4,
            lines[i].substr(0, static_cast<std::size_t>(width - 4)));
  }
  GetKey();
  ShowListsBoxAgain(listKind);
}

// The line after a list was made: its file count, or why its archiver failed.
ShortString MadeLine(ListKind listKind) {
  if (!LastArchiverFailure.empty()) return LastArchiverFailure;
  uint64_t files = ListedFileCount();
  return std::string(listKind == kMasterList ? "Master" : "Recent") +
         " list made: " + std::to_string(files) + (files == 1 ? " file" : " files");
}

std::vector<ShortString> ReportLines(const std::string& report) {
  std::vector<ShortString> lines;
  for (std::size_t start = 0; start <= report.size();) {
    std::size_t end = std::min(report.find('\n', start), report.size());
    lines.push_back(report.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// A list made from the pop-up: the run leaves its progress panel, which the
// pop-up covers again, with a note of how it went. A file error of the run
// ends only the run: the sysop reads it in the note, and the session goes on
// as it was (the previous list stays whole); any other end of the run (a
// signal) ends the program. Esc while the run waits for the lock gives that
// run up and shows the pop-up again.
void MakeListFromMenu(ListKind listKind) {
  std::vector<ShortString> note;
  try {
    MakeList(listKind);
    note = {MadeLine(listKind)};
  } catch (const ProgramEnd& end) {
    if (end.givenUp) {  // Esc while the run waited for the lock: back to the pop-up
      ShowListsBoxAgain(listKind);
      return;
    }
    if (end.fileError.empty()) throw;
    ForgetPreparedList();
    ForgetFileError();
    note = ReportLines(end.fileError);
  }
  ShowListsBoxAgain(listKind);
  ShowNote(listKind, note);
}

}  // namespace

void OpenMenuItem(uint8_t item) {
  switch (item) {
    case 1:
      AreasScreen();
      break;
    case 2:
      ConfigScreen();
      break;
    case 3:
      ListsScreen();
      break;
    case 4:
      InfoPanel();
      break;
    case 5:
      SavePrompt();
      break;
    default:
      break;
  }
}

void ListsScreen() {
  constexpr uint8_t kItemCount = 2;
  DrawListsBox();
  PaintChoices(kListChoices, 1);
  int current = 1;
  uint16_t lastKey;
  do {
    lastKey = GetKey();
    switch (lastKey) {
      case key::kUp:
        --current;
        break;
      case key::kDown:
        ++current;
        break;
      case key::kHome:
        current = 1;
        break;
      case key::kEnd:
        current = kItemCount;
        break;
      case key::kEnter:
        MakeListFromMenu(static_cast<ListKind>(current));
        break;
      case 'm':
      case 'r':
        current = lastKey == 'm' ? 1 : 2;
        PaintChoices(kListChoices, current);
        MakeListFromMenu(static_cast<ListKind>(current));
        break;
      default:
        break;
    }
    if (current > kItemCount) current = 1;
    if (current == 0) current = kItemCount;
    PaintChoices(kListChoices, current);
  } while (lastKey != key::kEsc);
  PaintBackdrop(3);
}

void InfoPanel() {
  DrawBox(8, 8, 72, 23, 0, 1, 4);
  WriteAt(10, 10, 15, 1, kInfoTitle);
  WriteAt(17, 17, 7, 1, kInfoMaker);
  for (int i = 0; i < 4; ++i) WriteAt(20, static_cast<uint8_t>(18 + i), 7, 1, kInfoHelp[i]);
  GetKey();  // any key, an extended one taken whole
  PaintBackdrop(2);
}

void SavePrompt() {
  DrawBox(25, 12, 55, 16, 12, 4, 4);
  WriteCentred(14, 15, 4, "Save setup?  (Y/n)");
  uint16_t k;
  do {
    k = GetKey();
  } while (k != key::kEnter && k != key::kEsc && k != key::kSpace && k != 'n' && k != 'y');
  if (k == key::kEnter) k = 'y';
  if (k == key::kSpace) {
    PaintBackdrop(2);
    return;
  }
  if (k == 'y') SaveSetup();
  ShutDown();
}
