// The Lists pop-up: the Master or the Recent list made from the screens,
// and the note of how it went.
#include "setup/listspopup.h"

#include <algorithm>
#include <string>
#include <vector>

#include "lists/makelist.h"
#include "platform/dos/cp437.h"
#include "platform/dos/errors.h"
#include "platform/pc/console.h"
#include "run/run.h"
#include "screen/boxes.h"
#include "setup/choices.h"
#include "setup/frame.h"
#include "setup/listpanel.h"
#include "setup/notebox.h"

namespace {

void DrawListsBox() { DrawBox(42, 7, 53, 10, 0, 4, 4); }

// The pop-up's two lists, on rows 8 and 9 (the lists' numbers 1 and 2).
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

// The line after a list was made: its file count, or why its archiver failed.
ShortString MadeLine(const ListRow& list, const ListResult& result) {
  if (!result.archiverFailure.empty()) return result.archiverFailure;
  uint64_t files = result.files;
  return std::string(list.name) + " list made: " + std::to_string(files) +
         (files == 1 ? " file" : " files");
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

// The notices the run told, counted at the end of the file count's line
// ("Master list made: 12 files, 1 warning (W shows it)") or on a line of
// their own after a report.
void CountWarnings(std::vector<ShortString>& note, bool made) {
  std::size_t count = ListNotices().size();
  if (count == 0) return;
  std::string warnings =
      std::to_string(count) + (count == 1 ? " warning (W shows it)" : " warnings (W shows them)");
  if (made && LastArchiverFailure.empty())
    note.back() += ", " + warnings;
  else
    note.push_back(warnings);
}

// The notices of the run, in the note's box until a key.
void ShowWarnings(ListKind listKind) {
  std::vector<ShortString> lines;
  for (const std::string& line : ListNotices()) lines.push_back(platform::Utf8ToCp437(line));
  ShowNoteBox(lines);
  ShowListsBoxAgain(listKind);
}

// A list made from the pop-up: the run leaves its progress panel, which the
// pop-up covers again, with a note of how it went below the pop-up until the
// next key, which does nothing else (but W or Enter, when the run told
// notices, shows them). A file error of the run ends only the run: the
// sysop reads it in the note, and the session goes on as it was (the
// previous list stays whole); any other end of the run (a signal) ends the
// program. Esc while the run waits for the lock gives that run up and
// shows the pop-up again.
void MakeListFromMenu(ListKind listKind) {
  std::vector<ShortString> note;
  bool made = false;
  StartListNotices();
  try {
    const ListRow& list = RowOf(listKind);
    PanelProgress panel;
    ListResult result = MakeList(RequestFromSetup(list), panel);
    NoteArchiverRun(result.archiverFailure);
    note = {MadeLine(list, result)};
    made = true;
  } catch (const ProgramEnd& end) {
    if (end.givenUp) {  // Esc while the run waited for the lock: back to the pop-up
      ShowListsBoxAgain(listKind);
      return;
    }
    if (end.fileError.empty()) throw;
    ForgetFileError();
    note = ReportLines(end.fileError);
  }
  CountWarnings(note, made);
  ShowListsBoxAgain(listKind);
  uint16_t k = ShowNoteBox(note);
  ShowListsBoxAgain(listKind);
  if (!ListNotices().empty() && (k == 'w' || k == key::kEnter)) ShowWarnings(listKind);
}

}  // namespace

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
