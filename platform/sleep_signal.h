#pragma once
// The machine is about to sleep.

#include <functional>

namespace tt::platform {

// Calls `will_sleep` on the main loop each time the machine is about to sleep, for the life of
// the process. Linux: logind's PrepareForSleep on the system bus, holding a delay inhibitor so
// the handler runs before the machine sleeps; without a system bus nothing is ever called.
void on_will_sleep(std::function<void()> will_sleep);

}  // namespace tt::platform
