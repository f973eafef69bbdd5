#include "driver/driver.h"

#include <optional>

#include "config/config.h"
#include "driver/help.h"
#include "driver/options.h"
#include "driver/runchoices.h"
#include "driver/shareoptions.h"
#include "driver/weboptions.h"
#include "lists/makelist.h"
#include "platform/dos/cp437.h"
#include "platform/dos/errors.h"
#include "platform/dos/identity.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/runlock.h"
#include "platform/pc/videobios.h"
#include "platform/sys/host.h"
#include "screen/boxes.h"
#include "screen/strings.h"
#include "screen/writer.h"
#include "setup/frame.h"
#include "setup/listpanel.h"
#include "setup/menu.h"

static const char kDefaultConfigName[] = "PELORIN.CFG";

namespace {

bool UsedPrepared = false;  // by the last list run of the batch run

}  // namespace

bool RecentWasPrepared() { return UsedPrepared; }

void SetRunDefaults() {
  ConfigFileName = kDefaultConfigName;
  MakeMaster = false;
  MakeRecent = false;
  NewConfig = false;
  WebOutputs.clear();
  WebUrl.clear();
  Sharing = ShareOptions();
  ResetRunChoices();
}

namespace {

// A parameter beginning with "--": one of the long options, or refused.
void TakeLongOption(const std::string& param) {
  std::string refused = LongOptionRefusal(param);
  if (!refused.empty()) throw ProgramEnd{kCommandLineRefused, refused};
  const LongOption* option = FindLongOption(param);
  if (option->take) option->take(*option, LongOptionValue(param));
}

// Options run together in one word ("-MN", "-MNX"): its letter is M or N and
// a later character the other one ("-MASTER" is a spelling of -M). Only the
// first is read; the user is told so, and the run goes on.
void TellJoinedLetters(const std::string& param, std::string_view letters) {
  if (letters.empty() || (letters[0] != 'M' && letters[0] != 'N')) return;
  if (letters.find(letters[0] == 'M' ? 'N' : 'M', 1) == std::string_view::npos) return;
  std::string words;
  for (char letter : {letters[0], letters[0] == 'M' ? 'N' : 'M'})
    words += (words.empty() ? "" : " ") + platform::Cp437ForMessage(param.substr(0, 1)) + letter;
  platform::TheHost().TellUser("pelorin: " + platform::Cp437ForMessage(param) + ": only " +
                               letters[0] + " is read; give each option as its own word (" + words +
                               ")");
}

}  // namespace

void ParseCommandLine(const std::vector<std::string>& params) {
  for (const std::string& param : params) {
    if (IsLongOptionWord(param)) {
      TakeLongOption(param);
      continue;
    }
    ShortString s = UpperCase(Cut(param));
    if (s.size() < 2) continue;  // a lone switch character has no letter
    s.erase(0, 1);
    TellJoinedLetters(param, s);
    switch (s[0]) {
      case 'C':
        ConfigFileName = Cut(s.substr(1));
        break;
      case 'M':
        MakeMaster = true;
        break;
      case 'N':
        MakeRecent = true;
        break;
      default:
        break;
    }
  }
  RefuseWebOptionsWithoutLists();
  RefuseRunChoicesWithoutLists();
}

// The orderly end of the screen: the configuration file closed, light grey on
// black, the start-up cursor shape, a cleared screen.
static void EndScreen() {
  ConfigFile.Close();
  platform::Window(1, 1, 80, 25);
  SetColours(7, 0);
  platform::ClrScr();
  RestoreCursor();
}

// The "Creating" panel of a batch run and the title mark for one list.
static void ShowCreating(std::string_view listName) {
  int n = static_cast<int>(ConfigFileName.size());
  WriteAt(static_cast<uint8_t>(79 - n), 1, 0, 3, " " + ConfigFileName + " ");
  WriteAt(25, 4, 11, 0, " ");
  WriteAt(26, 4, 11, 0, listName);
  WriteAt(33, 4, 7, 0, "file");
}

// The lists the command line asks for, in turn; the Master run prepares the
// Recent list when both are asked for, which the batch run keeps between
// them.
static void BatchRun() {
  DrawBox(15, 3, 38, 5, 14, 0, 0);
  for (int col = 16; col <= 37; ++col) {
    WriteAt(static_cast<uint8_t>(col), 3, 14, 0, "\xCD");
    WriteAt(static_cast<uint8_t>(col), 5, 14, 0, "\xCD");
  }
  WriteAt(17, 4, 7, 0, "Creating");
  PreparedRecent prepared;
  PanelProgress panel;
  UsedPrepared = false;
  bool first = true;  // the first list run writes the report of --orphans
  for (const ListRow& list : ListRows()) {
    if (!ListAsked(list)) continue;
    ShowCreating(list.name);
    ListRequest request = RequestFromSetup(list);
    request.batch = true;
    request.web = &WebOutputs;
    request.webUrl = WebUrl;
    request.order = ListFileOrder;
    request.prepared = &prepared;
    request.prepareRecent = !list.recentOnly && MakeRecent;
    if (first) request.orphanReport = OrphanReport;
    first = false;
    ListResult result = MakeList(request, panel);
    UsedPrepared = result.usedPrepared;
    NoteArchiverRun(result.archiverFailure);
  }
  ShutDown();
}

static void NeedTerminal() {
  std::string why = "pelorin: the setup screens need a terminal";
  if (NewConfig && (MakeMaster || MakeRecent))
    why = "pelorin: no batch run: configuration file " + platform::Cp437ForMessage(ConfigFileName) +
          " " + ConfigLoadProblem() + "; the setup screens that make one need a terminal";
  else
    why += " (use -M or -N for a batch run)";
  throw ProgramEnd{1, why};
}

static void StartUp(const std::vector<std::string>& params,
                    std::optional<platform::RunLock>& lock) {
  ResetRunEnd();
  platform::ConsoleReset();
  platform::ResetKeyboardFlags();
  DetectAdapter();
  platform::Regs r;
  r.ax = 0x0300;  // read the cursor's position and shape
  platform::Bios().Int10(r);
  SavedCursor[0] = static_cast<uint8_t>(r.cx >> 8);
  SavedCursor[1] = static_cast<uint8_t>(r.cx & 0xFF);
  ShowCursor(false);
  WriteAt(1, 1, 15, 3, TitleText(80));
  PaintBackdrop(1);
  SetRunDefaults();
  ParseCommandLine(params);  // refuses what is not ours, before anything is read
  // "-C" with no name names no file: the default configuration file is meant.
  if (ConfigFileName.empty()) ConfigFileName = kDefaultConfigName;
  if (!MakeMaster && !MakeRecent) {
    if (!platform::TheHost().Interactive()) NeedTerminal();
    ShowAbout();
  }
  // Root in another user's BBS home runs as that user before it opens a
  // file of the BBS.
  platform::TakeHomeOwner(Sharing.keepRoot);
  platform::RunLock::ForgetNotes();
  LoadSetup();  // reads only: nothing is written before the lock
  // A batch run holds the BBS's lock, beside its Master list, from here to
  // its end, lists and archivers included.
  const bool batch = !NewConfig && (MakeMaster || MakeRecent);
  int waitSeconds = Sharing.waitSeconds;
  if (waitSeconds < 0) waitSeconds = batch ? platform::kBatchLockWait : -1;
  platform::LockWaitSeconds = waitSeconds;
  if (batch) lock.emplace(Config.MasterFile.str());
  PaintBackdrop(2);
}

static void Run(const std::vector<std::string>& params) {
  std::optional<platform::RunLock> lock;
  StartUp(params, lock);
  CheckWebOptions();
  ApplyRunChoices();
  if (!NewConfig && (MakeMaster || MakeRecent)) BatchRun();
  if (!platform::TheHost().Interactive()) NeedTerminal();
  PaintBackdrop(3);
  MainMenu();
  RestoreCursor();
}

int RunProgram(const std::vector<std::string>& params) {
  ProgramEnd end;  // the return from the menu is an orderly end too
  try {
    Run(params);
  } catch (const ProgramEnd& ended) {
    end = ended;
  }
  if (end.orderly) EndScreen();
  ConfigFile.Close();
  platform::TheHost().Restore();
  // A refusal may be root's rights given up for the BBS home's owner.
  if (end.status == dos::kAccessDenied) {
    std::string taken = platform::TakenIdentityLine();
    if (!taken.empty()) end.message += (end.message.empty() ? "" : "\n") + taken;
  }
  if (!end.message.empty()) platform::TheHost().TellUser(end.message);
  if (end.status == 0 && ArchiverFailed) return kArchiverFailedStatus;
  if (end.status == 0 && NoticeGiven()) return kNoticeStatus;
  return end.status;
}
