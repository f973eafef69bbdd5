// The archive step: packs a finished list with the sysop's archiver command.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/types.h"

// Fills the first "%1" and then the first "%2" of the argument part (the text
// after the first space) of archiveCmd with the archive and list names.
// Returns false, and leaves command alone, when nothing is to run.
bool FormArchiveCommand(std::string_view archiveCmd, std::string_view arcName,
                        std::string_view listName, ShortString& command);

// Runs the archiver on the Master list (1) or the Recent list (2). An
// archiver that ends with a status other than 0 is told to the user, with its
// status and command, and noted in ArchiverFailed; the run goes on.
void RunArchiver(uint8_t listKind);
