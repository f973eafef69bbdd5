#include "platform/sys/shellreread.h"

#include <algorithm>
#include <vector>

#include "platform/sys/shellquote.h"

namespace platform {
namespace {

// Programs that always read their arguments as shell text, and the shells,
// which do so unless their first argument is a script file to run.
constexpr std::string_view kRereaders[] = {"eval", "trap", "su", "runuser", "ssh"};
constexpr std::string_view kShells[] = {"sh",   "ash", "dash", "bash", "ksh",
                                        "mksh", "zsh", "csh",  "tcsh", "fish"};

template <std::size_t N>
bool Names(const std::string_view (&names)[N], std::string_view word) {
  if (word.find('=') != word.npos) return false;  // an assignment, or an option's value
  std::string_view name = word.substr(word.rfind('/') + 1);
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// A word of a command: its text after quote removal, and whether that is
// all there is to it (no expansion).
struct Word {
  std::string text;
  bool literal = true;
};

// Whether words[k] names a program that reads its arguments as shell text:
// a shell only with an option first (sh -c ...) or with no argument (reading
// its input), not with a script file (sh pack.sh ...).
bool Rereads(const std::vector<Word>& words, std::size_t k) {
  if (!words[k].literal) return false;
  if (Names(kRereaders, words[k].text)) return true;
  if (!Names(kShells, words[k].text)) return false;
  if (k + 1 == words.size()) return true;
  const std::string& next = words[k + 1].text;
  return next.empty() || next[0] == '-' || next[0] == '+';
}

enum class Frame { kTop, kDollarParen, kBackquote };

struct Level {
  Frame frame = Frame::kTop;
  Quoting quoting = Quoting::kNone;
  int parens = 0;  // ( open within a $(...)
};

bool OneOf(char c, std::string_view set) { return c != '\0' && set.find(c) != set.npos; }

// The line read once, left to right, until the place's standing is known.
// Words are gathered only at the top level: a place inside a substitution
// is known as soon as it is reached.
class Reader {
 public:
  Reader(std::string_view line, std::size_t pos) : line_(line), pos_(pos) {}

  RereadPlace Read() {
    for (i_ = 0; i_ < line_.size() && !done_; ++i_) {
      if (i_ == pos_ && levels_.size() > 1) {
        bool backquotes = levels_.back().frame == Frame::kBackquote;
        return {backquotes ? Reread::kBackquotes : Reread::kSubstitution, ""};
      }
      if (i_ == pos_) target_ = true;
      Step();
    }
    EndPipeline();
    return found_;
  }

 private:
  bool Top() const { return levels_.size() == 1; }
  char Next() const { return i_ + 1 < line_.size() ? line_[i_ + 1] : '\0'; }

  void Step() {
    char c = line_[i_];
    if (escaped_) {
      escaped_ = false;
      if (c != '\n') Literal(c);  // a backslash and a newline join two lines
      return;
    }
    switch (levels_.back().quoting) {
      case Quoting::kSingle:
        if (c == '\'')
          levels_.back().quoting = Quoting::kNone;
        else
          Literal(c);
        return;
      case Quoting::kDouble:
        InDouble(c);
        return;
      case Quoting::kNone:
        Unquoted(c);
        return;
    }
  }

  void InDouble(char c) {
    if (c == '"')
      levels_.back().quoting = Quoting::kNone;
    else if (c == '\\' && OneOf(Next(), "$`\"\\\n"))
      escaped_ = true;
    else if (!Substitution(c))
      Literal(c);
  }

  void Unquoted(char c) {
    Level& level = levels_.back();
    if (level.frame == Frame::kBackquote && c == '`') return levels_.pop_back();
    if (level.frame == Frame::kDollarParen && c == ')' && level.parens == 0)
      return levels_.pop_back();
    if (c == '\\' || c == '\'' || c == '"') {
      if (c == '\\') escaped_ = true;
      if (c == '\'') level.quoting = Quoting::kSingle;
      if (c == '"') level.quoting = Quoting::kDouble;
      if (Top()) inWord_ = true;
      return;
    }
    if (Substitution(c)) return;
    if (!Top()) {
      if (c == '(') ++level.parens;
      if (c == ')') --level.parens;
      return;
    }
    if (c == ' ' || c == '\t') return EndWord();
    if (c == '#' && !inWord_) {
      while (i_ + 1 < line_.size() && line_[i_ + 1] != '\n') ++i_;
      return;
    }
    if (OneOf(c, ";&|()<>\n")) return Operator(c);
    Literal(c);
  }

  // A $ (a parameter, $(...) or $((...))) or a backquote at c.
  bool Substitution(char c) {
    if (c != '$' && c != '`') return false;
    if (Top()) word_.text += c, word_.literal = false, inWord_ = true;
    if (c == '`') {
      levels_.push_back({Frame::kBackquote});
    } else if (Next() == '(') {
      ++i_;
      levels_.push_back({Frame::kDollarParen});
    }
    return true;
  }

  void Operator(char c) {
    EndWord();
    char next = Next();
    if (c == '|') {
      if (next == '|' || next == '&') ++i_;
      if (next == '|')
        EndPipeline();
      else
        EndCommand();  // | and |& join commands into a pipeline
    } else if (c == '<' || c == '>') {
      while (OneOf(Next(), "<>&|-")) ++i_;
      redirected_ = true;
    } else {
      if (c == '&' && next == '&') ++i_;
      EndPipeline();
    }
  }

  void Literal(char c) {
    if (!Top()) return;
    word_.text += c;
    inWord_ = true;
  }

  void EndWord() {
    if (!inWord_) return;
    if (redirected_)
      redirected_ = false;
    else
      pipeline_.back().push_back(word_);
    word_ = {};
    inWord_ = false;
  }

  void EndCommand() {
    EndWord();
    pipeline_.emplace_back();
    redirected_ = false;
  }

  void EndPipeline() {
    EndWord();
    if (target_) {
      done_ = true;
      for (const std::vector<Word>& words : pipeline_)
        for (std::size_t k = 0; k < words.size() && found_.how == Reread::kNo; ++k)
          if (Rereads(words, k)) found_ = {Reread::kCommand, words[k].text};
    }
    pipeline_.assign(1, {});
    redirected_ = false;
  }

  std::string_view line_;
  std::size_t pos_, i_ = 0;
  std::vector<Level> levels_{Level{}};
  bool escaped_ = false;
  // The top level's word being read and the words of its pipeline so far,
  // command by command.
  Word word_;
  bool inWord_ = false, redirected_ = false;
  std::vector<std::vector<Word>> pipeline_ = std::vector<std::vector<Word>>(1);
  bool target_ = false;  // the place is in this pipeline
  bool done_ = false;
  RereadPlace found_;
};

}  // namespace

RereadPlace RereadAt(std::string_view line, std::size_t pos) { return Reader(line, pos).Read(); }

}  // namespace platform
