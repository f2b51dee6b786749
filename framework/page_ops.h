#pragma once
// The framework's own operations that a page invokes with the "fw:" prefix, checked against the
// capability before they run.

#include <cstdint>
#include <functional>
#include <string>

#include "framework/app.h"
#include "framework/capability.h"

namespace tt::fw {

inline constexpr const char* kPageOperationPrefix = "fw:";

// What only the web view layer can do for the calling page.
struct PageHooks {
  // Starts delivering `event` to the calling page; answers the listener id.
  std::function<std::uint64_t(const std::string& event)> listen;
  std::function<void(std::uint64_t id)> unlisten;
  // A close request of the calling window, as its close button makes.
  std::function<void()> request_close;
};

// True when `call.command` carries the prefix; the call is then answered (possibly later).
bool handle_page_operation(App& app, const Capability& capability, Invoke& call, const PageHooks& hooks);

}  // namespace tt::fw
