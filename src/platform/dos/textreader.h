// A text file read line by line, or whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// A text file read line by line: a line runs up to its CR or LF; an LF right
// after the CR belongs to the line end (CR LF, a lone CR and a lone LF each
// end a line); 255 characters of a line are kept, the rest up to its end is
// dropped (most characters, when asked); a byte 26 (Ctrl-Z) or the end ends
// the file.
class TextReader {
 public:
  static constexpr std::size_t kLineKept = 255;
  ~TextReader();
  int Open(std::string_view dosName);
  // Reads one line; returns false at the end of the file (nothing read).
  bool ReadLine(std::string& line, std::size_t most = kLineKept);
  // Reads the rest of the text, up to its first Ctrl-Z or its end, into
  // text; false when it holds more than most bytes (text then holds the
  // first most) or a read failed (in IOResult()).
  bool ReadText(std::string& text, std::size_t most);
  // Closes the file and reads the lines of text from now on, as if they
  // were the file's.
  void ReadFrom(std::string_view text);
  void Close();
  int IOResult() const { return result_; }

 private:
  int Fill();
  int fd_ = -1;
  int result_ = 0;
  bool ended_ = false;
  std::vector<char> buf_;
  std::size_t pos_ = 0, end_ = 0;
};

}  // namespace dos
