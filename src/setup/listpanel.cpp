/*
 * Builds list requests from the setup's globals and puts a run's progress on the screen.
 */
#include "setup/listpanel.h"

#include "config/config.h"
#include "platform/pc/console.h"
#include "screen/boxes.h"

ListRequest RequestFromSetup(const ListRow& list) {
  ListRequest request;
  // The request points to the row and to Config, so both must outlive it.
  request.list = &list;
  request.config = &Config;
  request.areas = AreaTable;
  request.lastArea = LastArea;
  request.dataPath = DataPath;
  return request;
}

void PanelProgress::Begin() { ShowListPanel(); }

void PanelProgress::Line(const std::string& text) { platform::ConsoleWriteLn(text); }

platform::LockWait PanelProgress::Wait() { return platform::LockWaitOnScreen(); }
