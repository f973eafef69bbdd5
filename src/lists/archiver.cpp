#include "lists/archiver.h"

#include <string>

#include "config/config.h"
#include "platform/dos/cp437.h"
#include "platform/dos/dosfile.h"
#include "platform/sys/env.h"
#include "platform/sys/host.h"
#include "platform/sys/interpreter.h"
#include "platform/sys/shellquote.h"
#include "platform/sys/shellreread.h"

// Replaces the two characters at pos with text, cut at 255 characters.
static ShortString Replace(const ShortString& t, std::size_t pos, std::string_view text) {
  ShortString result = t.substr(0, pos);
  result += text;
  result += t.substr(pos + 2);
  return Cut(result);
}

bool FormArchiveCommand(std::string_view archiveCmd, std::string_view arcName,
                        std::string_view listName, ShortString& command) {
  ShortString t = Cut(archiveCmd);
  std::size_t space = t.find(' ');
  if (space == ShortString::npos) return false;
  ShortString program = t.substr(0, space + 1);
  t.erase(0, space + 1);
  std::size_t p = t.find("%1");
  if (p == ShortString::npos) return false;
  t = Replace(t, p, arcName);
  p = t.find("%2");
  if (p == ShortString::npos) return false;
  t = Replace(t, p, listName);
  command = Cut(program + t);
  return true;
}

// The placeholders are those of the sysop's text: a "%2" within a filled
// path stays a part of the path.
// Where the "%1" and the "%2" after the program's name are; false when the
// command has no such two.
static bool FindPlaceholders(const std::string& t, std::size_t& arc, std::size_t& list) {
  std::size_t space = t.find(' ');
  if (space == std::string::npos) return false;
  arc = t.find("%1", space + 1);
  list = t.find("%2", space + 1);
  return arc != std::string::npos && list != std::string::npos;
}

bool FormShellCommand(std::string_view archiveCmd, std::string_view arcPath,
                      std::string_view listPath, std::string& command) {
  std::string t = Cut(archiveCmd);
  std::size_t arc = 0, list = 0;
  if (!FindPlaceholders(t, arc, list)) return false;
  std::size_t first = std::min(arc, list), second = std::max(arc, list);
  std::string_view firstText = first == arc ? arcPath : listPath;
  std::string_view secondText = first == arc ? listPath : arcPath;
  std::string_view whole = t;
  using platform::PlaceAfter;
  using platform::QuoteFor;
  command = std::string(whole.substr(0, first)) +
            QuoteFor(PlaceAfter(whole.substr(0, first)), firstText) +
            std::string(whole.substr(first + 2, second - first - 2)) +
            QuoteFor(PlaceAfter(whole.substr(0, second)), secondText) +
            std::string(whole.substr(second + 2));
  return true;
}

static std::string RereadWhere(const platform::RereadPlace& place) {
  using platform::Reread;
  switch (place.how) {
    case Reread::kSubstitution:
      return "inside $(...), where the shell";
    case Reread::kBackquotes:
      return "inside backquotes, where the shell";
    case Reread::kCommand:
      return "in a command with " + place.program + ", which";
    case Reread::kNo:
      break;
  }
  return "";
}

std::string ShellRefusal(std::string_view archiveCmd) {
  std::string t = Cut(archiveCmd);
  std::size_t arc = 0, list = 0;
  if (!FindPlaceholders(t, arc, list)) return "";
  for (std::size_t pos : {std::min(arc, list), std::max(arc, list)}) {
    platform::RereadPlace place = platform::RereadAt(t, pos);
    if (place.how == platform::Reread::kNo) continue;
    return "Archiver not run: " + t.substr(pos, 2) + " stands " + RereadWhere(place) +
           " reads a name as a command line again: " + platform::Cp437ForMessage(t);
  }
  return "";
}

// A relative path that begins with '-' as "./-...", so that it cannot pass
// for an option.
static std::string NoOption(std::string path) {
  if (!path.empty() && path[0] == '-') path = "./" + path;
  return path;
}

// The host path of a DOS name as the file layer finds it (the existing
// spelling of what exists, the given one for what does not); the name with
// '/' for '\' when a directory on the way is missing.
static std::string HostName(const ShortString& dosName) {
  int err = 0;
  std::string path = dos::ResolveName(dosName, err);
  if (err) {
    path = dosName;
    for (char& c : path)
      if (c == '\\') c = '/';
  }
  return NoOption(path);
}

// The run goes on; the line reaches stderr (once the terminal is given
// back), and the caller notes it for the exit status.
static std::string Failed(const std::string& line) {
  platform::TheHost().TellUser(line);
  return line;
}

// With COMSPEC set, a DOS command interpreter gets the DOS names as the
// configuration holds them; /bin/sh gets the host paths.
static bool FormCommand(const ListRow& list, const ConfigRecord& config,
                        const std::string& listPath, std::string& command) {
  ShortString arcName = (config.*list.archive).str();
  ShortString listName = (config.*list.file).str();
  if (dos::GetEnv("COMSPEC").empty()) {
    // The names are looked up only for a command that will run.
    std::size_t arc = 0, at = 0;
    if (!FindPlaceholders(Cut(config.ArchiveCmd.str()), arc, at)) return false;
    std::string listHost = listPath.empty() ? HostName(listName) : NoOption(listPath);
    return FormShellCommand(config.ArchiveCmd.str(), HostName(arcName), listHost, command);
  }
  ShortString dosCommand;
  if (!FormArchiveCommand(config.ArchiveCmd.str(), arcName, listName, dosCommand)) return false;
  command = dosCommand;
  return true;
}

ShortString KnownArchive(const ListRow& list, const ConfigRecord& config) {
  std::size_t arc = 0, at = 0;
  if (!dos::GetEnv("COMSPEC").empty() || !FindPlaceholders(Cut(config.ArchiveCmd.str()), arc, at))
    return {};
  return (config.*list.archive).str();
}

std::string RunArchiver(const ListRow& list, const ConfigRecord& config,
                        const std::string& listPath, ListProgress& progress) {
  if (dos::GetEnv("COMSPEC").empty()) {
    std::string refusal = ShellRefusal(config.ArchiveCmd.str());
    if (!refusal.empty()) return Failed(refusal);
  }
  std::string command;
  if (!FormCommand(list, config, listPath, command)) return "";
  std::string shown = platform::Cp437ForMessage(command);
  if (command.size() > kMaxArchiverCommand)
    return Failed("Archiver not run: its command is " + std::to_string(command.size()) +
                  " characters long, more than " + std::to_string(kMaxArchiverCommand) + ": " +
                  shown);
  // A slow archiver is no hang: the progress panel says what runs.
  progress.Line("Packing " + (config.*list.file).str() + " ...");
  int status = dos::RunCommandInterpreter(command);
  if (status == 0) return "";
  return Failed("Archiver ended with status " + std::to_string(status) + ": " + shown);
}
