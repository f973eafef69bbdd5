// The Save prompt behind Quit: the setup saved (or not) and the program ended.
#include "setup/saveprompt.h"

#include "config/config.h"
#include "platform/dos/errors.h"
#include "platform/pc/runlock.h"
#include "run/run.h"
#include "screen/boxes.h"
#include "setup/frame.h"

namespace {

// Saves the setup; false when the sysop gave up the wait for the lock of
// another run of the BBS with Esc (nothing was written).
bool SavedUnlessGivenUp() {
  platform::LockWait wait = platform::LockWaitOnScreen();
  wait.waiting = [](long) { WriteCentred(15, 15, 4, "Waiting... Esc gives up"); };
  try {
    SaveSetup(wait);
  } catch (const ProgramEnd& end) {
    if (!end.givenUp) throw;
    return false;
  }
  return true;
}

}  // namespace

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
  if (k == 'y' && !SavedUnlessGivenUp()) {
    PaintBackdrop(2);  // not saved: the setup stays as it is, in memory
    return;
  }
  ShutDown();
}
