// The long options of the command line ("--name" or "--name=VALUE"), in one
// table that the parser and the usage text both read. A new option is one
// row of it.
#pragma once

#include <span>
#include <string_view>

// The exit status of a command line that is refused.
constexpr int kCommandLineRefused = 1;

struct LongOption {
  std::string_view name;   // "--html"; matched with letters in any case
  std::string_view value;  // what the value is, in the usage text ("FILE"); empty: takes none
  std::string_view help;   // its text in the usage text
  // What the option does, given the text after its "=" (empty when there is
  // none); it may refuse the value (ProgramEnd, status 1). nullptr for the
  // options that the program entry answers before the run (--help,
  // --version).
  void (*take)(const LongOption& option, std::string_view value);
};

std::span<const LongOption> LongOptions();

// Whether param is a long option's word: it begins with "--".
bool IsLongOptionWord(std::string_view param);
// The row that param names (the part before its first "=", letters in any
// case); nullptr when it names none.
const LongOption* FindLongOption(std::string_view param);
// The text after param's first "="; empty when it has none.
std::string_view LongOptionValue(std::string_view param);
