// A thread that takes no signal: the ending signals reach the main thread,
// which acts on them (CheckSignals), whatever the thread is doing.
#pragma once

#include <functional>
#include <thread>

namespace platform {

// Throws std::system_error when no thread can be started.
std::thread StartQuietThread(std::function<void()> work);

}  // namespace platform
