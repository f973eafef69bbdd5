// A list run asked for from the screens or by the batch run: its request
// from the setup in memory, and the panel its progress goes to.
#pragma once

#include <string>

#include "lists/listrequest.h"

// The configuration, the area selection and the data path as loaded (and
// changed in the screens); not a batch run's.
ListRequest RequestFromSetup(const ListRow& list);

// The run's panel below the title: the areas as they are listed, the
// archiver's packing; a wait for another run of the BBS is told on screen.
class PanelProgress : public ListProgress {
 public:
  void Begin() override;
  void Line(const std::string& text) override;
  platform::LockWait Wait() override;
};
