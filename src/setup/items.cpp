#include "setup/items.h"

#include <string>
#include <string_view>

#include "run/version.h"
#include "screen/boxes.h"
#include "setup/areas.h"
#include "setup/configscreen.h"
#include "setup/frame.h"
#include "setup/listspopup.h"
#include "setup/saveprompt.h"

namespace {

// The Information panel's lines: the program and its version on row 10, who
// makes it on row 17 and where help is found on rows 18 to 21.
constexpr std::string_view kInfoBefore = "Pelorin by its project    Version ";
constexpr std::string_view kInfoAfter = " \xE1   Compiled 2-25-91";
constexpr char kInfoMaker[] = "The Pelorin project";
constexpr const char* kInfoHelp[4] = {
    "Help: README.md, which comes with the program",
    "The manual page: man pelorin",
    "The options in short: pelorin --help",
    "Keys of every screen: the README's Setup screens",
};
static_assert(kInfoBefore.size() + kProgramVersion.size() + kInfoAfter.size() == 60);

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

void InfoPanel() {
  DrawBox(8, 8, 72, 23, 0, 1, 4);
  WriteAt(10, 10, 15, 1,
          std::string(kInfoBefore) + std::string(kProgramVersion) + std::string(kInfoAfter));
  WriteAt(17, 17, 7, 1, kInfoMaker);
  for (int i = 0; i < 4; ++i) WriteAt(20, static_cast<uint8_t>(18 + i), 7, 1, kInfoHelp[i]);
  GetKey();  // any key, an extended one taken whole
  PaintBackdrop(2);
}
