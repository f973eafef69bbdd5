#include "platform/sys/shellquote.h"

namespace platform {
namespace {

bool PlainCharacter(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '_':
    case '-':
    case '.':
    case '/':
    case '+':
    case ',':
    case ':':
    case '@':
    case '%':
      return true;
    default:
      return false;
  }
}

std::string SingleQuoted(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out;
}

std::string Unquoted(std::string_view text) {
  bool plain = !text.empty();
  for (char c : text) plain = plain && PlainCharacter(c);
  if (plain) return std::string(text);
  return "'" + SingleQuoted(text) + "'";
}

std::string DoubleQuoted(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '$' || c == '`' || c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

ShellPlace PlaceAfter(std::string_view text) {
  ShellPlace place;
  for (char c : text) {
    if (place.escaped) {
      place.escaped = false;
      continue;
    }
    switch (place.quoting) {
      case Quoting::kNone:
        if (c == '\\') place.escaped = true;
        if (c == '\'') place.quoting = Quoting::kSingle;
        if (c == '"') place.quoting = Quoting::kDouble;
        break;
      case Quoting::kDouble:
        if (c == '\\') place.escaped = true;
        if (c == '"') place.quoting = Quoting::kNone;
        break;
      case Quoting::kSingle:
        if (c == '\'') place.quoting = Quoting::kNone;
        break;
    }
  }
  return place;
}

std::string QuoteFor(ShellPlace place, std::string_view text) {
  // Nothing stands between an escaping backslash and the text after it.
  std::string out;
  if (place.escaped) {
    if (text.empty()) return out;
    out += text[0];
    text.remove_prefix(1);
    if (text.empty()) return out;
  }
  switch (place.quoting) {
    case Quoting::kNone:
      return out + Unquoted(text);
    case Quoting::kDouble:
      return out + DoubleQuoted(text);
    case Quoting::kSingle:
      return out + SingleQuoted(text);
  }
  return out;
}

}  // namespace platform
