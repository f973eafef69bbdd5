/*
 * Answers two questions about Unicode characters through the C library: which code page 437 bytes
 * stand for one, and whether one is a letter or digit. Both rest on the one locale from
 * AnswerLocale, which is kept for the whole run. Cp437Transliteration switches the calling thread
 * to it for the length of a call, while IsLetterOrDigit passes it as an argument.
 */
#include "platform/dos/unicode.h"

#include <iconv.h>
#include <locale.h>
#include <wctype.h>

namespace platform {

namespace {

// The locale the answers come from, made once.
locale_t AnswerLocale() {
  static const locale_t locale = [] {
    locale_t made = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return made ? made : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
  }();
  return locale;
}

// The calling thread in the answers' locale while it lives.
class InAnswerLocale {
 public:
  // uselocale returns the thread's former locale, which the destructor restores; null means
  // nothing was switched.
  InAnswerLocale() : before_(AnswerLocale() ? uselocale(AnswerLocale()) : nullptr) {}
  ~InAnswerLocale() {
    if (before_) uselocale(before_);
  }
  InAnswerLocale(const InAnswerLocale&) = delete;
  InAnswerLocale& operator=(const InAnswerLocale&) = delete;

 private:
  locale_t before_;
};

const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);

}  // namespace

Cp437Transliteration::~Cp437Transliteration() {
  if (descriptor_) iconv_close(static_cast<iconv_t>(descriptor_));
}

std::string Cp437Transliteration::Of(std::string_view utf8Character) {
  InAnswerLocale in;
  if (!opened_) {
    // Set before the attempt, so a failed opening is not tried again for each character.
    opened_ = true;
    iconv_t made = iconv_open("CP437//TRANSLIT", "UTF-8");
    descriptor_ = made == kNoDescriptor ? nullptr : made;
  }
  if (!descriptor_) return "?";
  auto cd = static_cast<iconv_t>(descriptor_);
  char out[32];
  char* from = const_cast<char*>(utf8Character.data());
  std::size_t fromLeft = utf8Character.size();
  char* to = out;
  std::size_t toLeft = sizeof out;
  std::size_t done = iconv(cd, &from, &fromLeft, &to, &toLeft);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // the next character starts afresh
  if (done == static_cast<std::size_t>(-1) || fromLeft != 0) return "?";
  return std::string(out, static_cast<std::size_t>(to - out));
}

bool IsLetterOrDigit(char32_t c) {
  locale_t locale = AnswerLocale();
  // Without a locale only ASCII counts: the 0x20 bit folds 'A' (0x41) to 'a' (0x61).
  if (!locale) return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
  return iswalnum_l(static_cast<wint_t>(c), locale) != 0;
}

}  // namespace platform
