// What the C library knows of Unicode characters, asked under the C.UTF-8
// locale whatever locale the run has (cron's C, a terminal's UTF-8), so that
// the answers do not depend on it. Where the system has no C.UTF-8 locale,
// the C locale's answers are taken.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The C library's conversion to code page 437 with its transliteration
// ("CP437//TRANSLIT": an em dash as "--", a euro sign as "EUR"), opened
// with the first character it is asked for.
class Cp437Transliteration {
 public:
  Cp437Transliteration() = default;
  ~Cp437Transliteration();
  Cp437Transliteration(const Cp437Transliteration&) = delete;
  Cp437Transliteration& operator=(const Cp437Transliteration&) = delete;

  // The code page 437 bytes for one character given as its UTF-8 bytes:
  // what the conversion gives ("?" where it knows none, possibly nothing for
  // a character it drops); "?" when the conversion is not there or fails.
  std::string Of(std::string_view utf8Character);

 private:
  void* descriptor_ = nullptr;  // an iconv_t
  bool opened_ = false;
};

// Whether c is a letter or a digit of any script (iswalnum).
bool IsLetterOrDigit(char32_t c);

}  // namespace platform
