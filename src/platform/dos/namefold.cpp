// Names of any length folded to lower case into words.
#include "platform/dos/namefold.h"

namespace dos {

void FoldName(std::string_view name, uint64_t* words) {
  std::size_t n = name.size();
  if (n <= 16) {
    FoldShort(name.data(), n, words[0], words[1]);
    return;
  }
  std::size_t count = (n + 7) / 8;
  words[count - 1] = 0;
  std::memcpy(words, name.data(), n);
  for (std::size_t i = 0; i < count; ++i) words[i] = FoldWord(words[i]);
}

}  // namespace dos
