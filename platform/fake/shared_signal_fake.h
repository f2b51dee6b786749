#pragma once
// In-process shared signals for tests: a post calls this process's observers at once.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tt::platform::fake {

void post_shared_signal(std::string_view name);
void observe_shared_signal(std::string_view name, std::function<void()> handler);

// Every name posted so far, in order.
std::vector<std::string> posted_signals();
void clear_posted_signals();

}  // namespace tt::platform::fake
