// Words for a /bin/sh command line: where a place in a line stands as to
// quoting, and text put there as one literal piece, whatever it holds, so
// that no file name can add a word or a command to the line.
#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class Quoting { kNone, kDouble, kSingle };

struct ShellPlace {
  Quoting quoting = Quoting::kNone;
  bool escaped = false;  // a backslash before it escapes its first character
};

// The place right after text, read as the start of a command line:
// backslashes, single and double quotes as the shell reads them (what is
// inside $(...) or `...` is not followed).
ShellPlace PlaceAfter(std::string_view text);

// text, written so that the shell reads it back as it is at that place:
// outside quotes, text holding anything but letters, digits and _ - . / + ,
// : @ % goes in single quotes (empty text as ''); inside double quotes only
// $ ` " \ get a backslash; inside single quotes ' is written '\''. After an
// escaping backslash the first character stands as it is (the backslash
// makes it literal), the rest as above; empty text is then left out.
std::string QuoteFor(ShellPlace place, std::string_view text);

}  // namespace platform
