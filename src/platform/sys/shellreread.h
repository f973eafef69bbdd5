// Whether text put at a place of a /bin/sh command line is read as shell
// text a second time, where quoting for one reading does not hold: inside a
// command substitution ($(...) or `...`), or in a command run by a program
// that parses its arguments as shell text again (eval, a shell, su, ssh).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

enum class Reread { kNo, kSubstitution, kBackquotes, kCommand };

struct RereadPlace {
  Reread how = Reread::kNo;
  std::string program;  // kCommand: the word that names the program
};

// How the place pos of line stands. The line is read as the shell reads it:
// quotes and backslashes, comments, $(...) and `...` (nested too), and
// commands parted by ; & && || ( ) and newlines. The command of a place is
// its whole pipeline (commands joined by |, as the input of one may be the
// text of another), and any word of it counts, a path (/bin/sh) by its last
// part: the program part of each command as well as a later word (nice sh
// -c ..., env bash ...). Such words are eval, trap, su, runuser and ssh, and
// the shells (sh, ash, dash, bash, ksh, mksh, zsh, csh, tcsh, fish) unless
// the word after them is a script file (sh pack.sh %1 %2) rather than an
// option (sh -c ...) or nothing (a shell reading its input). Not counted:
// the target of a redirection, a word with an expansion ($name, $(...)) or
// with '=' in it (an assignment).
RereadPlace RereadAt(std::string_view line, std::size_t pos);

}  // namespace platform
