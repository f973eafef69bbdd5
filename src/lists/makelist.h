// One list run: writes the Master list (1) or the Recent list (2) for the
// selected areas, then packs it with the archiver.
#pragma once

#include <cstdint>

void MakeList(uint8_t listKind);
