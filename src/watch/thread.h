#pragma once
// Background threads of activity sensing: started once, never joined, alive until the process ends.

#include <functional>

namespace tt::watch {

// Starts `body` on a new detached thread; when the system cannot create one the process stops
// with "failed to spawn thread" and the cause.
void spawn_detached(std::function<void()> body);

}  // namespace tt::watch
