// The current host, and the quiet headless one that stands in before any is
// set (host.h declares them).
#include "platform/pc/headless.h"
#include "platform/sys/host.h"

namespace platform {

static Host* current = nullptr;

Host& TheHost() {
  // Before any host is set (a unit test of one piece), a quiet headless one.
  static HeadlessHost fallback;
  return current ? *current : fallback;
}

void SetHost(Host* host) { current = host; }

}  // namespace platform
