#include "lists/archiver.h"

#include <string>

#include "config/config.h"
#include "platform/cp437.h"
#include "platform/dossys.h"
#include "platform/host.h"
#include "run/run.h"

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

void RunArchiver(uint8_t listKind) {
  bool master = listKind == 1;
  ShortString arcName = master ? Config.MasterArc.str() : Config.RecentArc.str();
  ShortString listName = master ? Config.MasterFile.str() : Config.RecentFile.str();
  ShortString command;
  LastArchiverFailure.clear();
  if (!FormArchiveCommand(Config.ArchiveCmd.str(), arcName, listName, command)) return;
  int status = dos::RunCommandInterpreter(command);
  if (status == 0) return;
  // The run goes on; the line reaches stderr (once the terminal is given
  // back) and the exit status tells the script.
  ArchiverFailed = true;
  LastArchiverFailure = "Archiver ended with status " + std::to_string(status) + ": " +
                        platform::Cp437ForMessage(command);
  platform::TheHost().TellUser(LastArchiverFailure);
}
