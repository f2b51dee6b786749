#pragma once
// System-wide notifications that carry nothing but their name, between processes of one user.
// Linux: signals without arguments on the session bus.

#include <functional>
#include <string_view>

namespace tt::platform {

// Tells every observer of `name`, in any process of the session, that it was posted.
void post_shared_signal(std::string_view name);

// Calls `handler` on the main loop each time any process posts `name`, for the life of the process.
void observe_shared_signal(std::string_view name, std::function<void()> handler);

}  // namespace tt::platform
