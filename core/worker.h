#pragma once
// Detached workers: threads that run on their own until their body returns or the process ends.

#include <functional>

#include "core/result.h"

namespace tt {

// Starts `body` on a new detached thread; the cause when the system cannot create one.
Status spawn_detached(std::function<void()> body);

// As spawn_detached, for workers the process cannot run without: when no thread can be created the
// process stops with "failed to spawn thread" and the cause.
void spawn_detached_or_abort(std::function<void()> body);

}  // namespace tt
