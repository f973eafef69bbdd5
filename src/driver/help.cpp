/*
 * Builds the usage text, the version line and the refusals of long options as strings, and writes
 * the first two to standard output. The table of long options feeds the usage lines, the option
 * list and the refusals, so a new row shows up in all of them. InfoAsked decides from the
 * parameters which answer is wanted; ShowInfo gets its text from InfoText, writes it and turns the
 * outcome into an exit status.
 */
#include "driver/help.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "driver/options.h"
#include "platform/dos/cp437.h"
#include "platform/dos/errors.h"
#include "platform/sys/host.h"
#include "run/version.h"

namespace {

constexpr std::size_t kWidth = 79;       // the usage text's lines are no longer
constexpr std::size_t kHelpColumn = 18;  // where an option's text begins

const char kAbout[] =
    "Writes the file lists of the BBS whose status.dat is in the current\n"
    "directory: the Master list of every selected file and the Recent list of\n"
    "the new ones. The BBS's own files are only read.\n";

// The one-letter options, before the long ones.
const std::pair<const char*, const char*> kLetterOptions[] = {
    {"-M", "write the Master list (a batch run: no screens)"},
    {"-N", "write the Recent list (a batch run: no screens)"},
    {"-Cname", "use the configuration file name, not PELORIN.CFG"},
};

const char kClosing[] =
    "Any character may stand before the letter (/M, -m); other letters do\n"
    "nothing, and a word gives one option only (-MN is -M). A word that begins\n"
    "with -- must be one of the options above (letters in any case), or the\n"
    "run ends with status 1. Without -M or -N, or without a configuration\n"
    "file, the setup screens start; they need a terminal of 80 x 25. Drive X:\n"
    "of the BBS's paths is the directory in $PELORIN_DRIVE_X. See pelorin(1).\n";

std::string Spelled(const LongOption& option) {
  std::string word(option.name);
  if (!option.value.empty()) word += "=" + std::string(option.value);
  return word;
}

// "  word    text", the text in its column; a long word has a line of its own.
void AddOptionLine(std::string& out, const std::string& word, std::string_view text) {
  out += "  " + word;
  // Two blanks stand before the word and at least two after it, so 14 characters still fit:
  // --wait=SECONDS (2 + 14 + 2 = 18) keeps its text beside it, --recent-html=FILE with 18
  // characters does not.
  if (2 + word.size() + 2 > kHelpColumn)
    out += "\n" + std::string(kHelpColumn, ' ');
  else
    out += std::string(kHelpColumn - 2 - word.size(), ' ');
  // The text wraps at blanks, its later lines in the same column.
  std::size_t room = kWidth - kHelpColumn;
  while (text.size() > room) {
    // The blank at the cut is dropped, so it may stand at index room itself: the line then holds
    // exactly 61 characters.
    std::size_t cut = text.rfind(' ', room);
    // With no blank to cut at, the rest goes out whole, past the width.
    if (cut == std::string_view::npos || cut == 0) break;
    out += std::string(text.substr(0, cut)) + "\n" + std::string(kHelpColumn, ' ');
    text.remove_prefix(cut + 1);
  }
  out += text;
  out += '\n';
}

std::string UsageText() {
  std::string out = UsageLines() + "\n" + kAbout + "\n";
  for (auto [word, text] : kLetterOptions) AddOptionLine(out, word, text);
  for (const LongOption& option : LongOptions()) AddOptionLine(out, Spelled(option), option.help);
  return out + "\n" + kClosing;
}

}  // namespace

std::string UsageLines() {
  std::vector<std::string> words = {"[-M]", "[-N]", "[-Cname]"};
  std::string answered;
  for (const LongOption& option : LongOptions()) {
    // Rows without a take function are not part of a run, so they go on a second line of their
    // own.
    if (option.take)
      words.push_back("[" + Spelled(option) + "]");
    else
      answered += (answered.empty() ? "" : " | ") + std::string(option.name);
  }
  // out gathers the whole text, while line holds just the current line, to measure it against
  // kWidth.
  std::string out = "Usage: pelorin", line = out;
  const std::string indent(std::string_view("Usage: pelorin").size() + 1, ' ');
  for (const std::string& word : words) {
    if (line.size() + 1 + word.size() > kWidth) {
      out += "\n" + indent + word;
      line = indent + word;
    } else {
      out += " " + word;
      line += " " + word;
    }
  }
  return out + "\n       pelorin " + answered + "\n";
}

std::string LongOptionRefusal(const std::string& param) {
  const LongOption* option = FindLongOption(param);
  if (!option) {
    std::string usage = UsageLines();
    usage.pop_back();  // the message's own line end follows
    return "pelorin: unknown option " + platform::Cp437ForMessage(param) + "\n" + usage;
  }
  // The "=" alone decides, so --keep-root= is refused although its value is empty. A missing
  // value, as in a bare --html, passes here and is left to the option's take function.
  if (option->value.empty() && param.find('=') != std::string::npos)
    return "pelorin: " + std::string(option->name) + " takes no value";
  return "";
}

InfoRequest InfoAsked(const std::vector<std::string>& params) {
  InfoRequest asked = InfoRequest::kNone;
  for (const std::string& param : params) {
    if (param == "-?" || param == "/?" || param == "-h" || param == "-H") return InfoRequest::kHelp;
    if (!IsLongOptionWord(param) || param.find('=') != std::string::npos) continue;
    const LongOption* option = FindLongOption(param);
    if (option && option->name == "--help") return InfoRequest::kHelp;
    // Noted but not returned yet, because a --help further on must still win.
    if (option && option->name == "--version") asked = InfoRequest::kVersion;
  }
  return asked;
}

std::string InfoText(InfoRequest request) {
  switch (request) {
    case InfoRequest::kHelp:
      return UsageText();
    case InfoRequest::kVersion:
      return "Pelorin " + std::string(kProgramVersion) + "\n";
    case InfoRequest::kNone:
      break;
  }
  return "";
}

int ShowInfo(InfoRequest request) {
  std::string text = InfoText(request);
  bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  // Saved at once, since the flush below may change errno.
  int err = errno;
  // The text may still sit in the stdio buffer, so a full disk can show up only here. The flush's
  // reason counts only if the write itself succeeded; otherwise the first failure is reported.
  if (std::fflush(stdout) != 0 && written) {
    written = false;
    err = errno;
  }
  if (written) return 0;
  if (platform::PendingSignal != 0) return 128 + platform::PendingSignal;
  std::fprintf(stderr, "pelorin: cannot write to standard output: %s\n", std::strerror(err));
  return dos::kDiskWriteError;
}
