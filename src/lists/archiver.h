// The archive step: packs a finished list with the sysop's archiver command.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/config.h"
#include "lists/listrequest.h"
#include "lists/listrows.h"
#include "platform/dos/types.h"

// The longest archiver command that is run (the command line of the DOS
// days; a longer one is not cut but not run either).
constexpr std::size_t kMaxArchiverCommand = 255;

// The command for a DOS command interpreter (COMSPEC): fills the first "%1"
// and then the first "%2" of the argument part (the text after the first
// space) of archiveCmd with the archive and list names, as they are.
// Returns false, and leaves command alone, when nothing is to run.
bool FormArchiveCommand(std::string_view archiveCmd, std::string_view arcName,
                        std::string_view listName, ShortString& command);

// The command for /bin/sh: the first "%1" and the first "%2" of the argument
// part of archiveCmd get the host paths of the archive and of the list, each
// quoted for the place where it stands, so that a name never adds a word or
// a command; the rest of archiveCmd stays as it is. Nothing is cut. Returns
// false, and leaves command alone, when nothing is to run.
bool FormShellCommand(std::string_view archiveCmd, std::string_view arcPath,
                      std::string_view listPath, std::string& command);

// Why the /bin/sh road does not run archiveCmd: the line told when its "%1"
// or "%2" (those that get the names) stands where the shell reads a name as
// a command line again, so that quoting for one reading does not hold
// (inside $(...) or backquotes, or in a command with eval, sh, su, ssh and
// their like: platform::RereadAt); empty when the command may run.
std::string ShellRefusal(std::string_view archiveCmd);

// The archive that the archiver of a list writes, as the configuration names
// it, when this program knows where that is: the command runs through
// /bin/sh (COMSPEC is not set) and has its two placeholders. Empty
// otherwise.
ShortString KnownArchive(const ListRow& list, const ConfigRecord& config);

// Runs the archiver of the list, written to the host path listPath; the
// panel says when it packs. An archiver that ends with a status other than
// 0, whose command is too long to run, or which ShellRefusal refuses, is
// told to the user, with its status and command, and its line returned (for
// ArchiverFailed and LastArchiverFailure); the run goes on. Empty when it
// went well or none ran.
std::string RunArchiver(const ListRow& list, const ConfigRecord& config,
                        const std::string& listPath, ListProgress& progress);
