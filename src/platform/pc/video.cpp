#include "platform/pc/video.h"

namespace platform {

uint8_t VideoMemory[kPageBytes];

}  // namespace platform
