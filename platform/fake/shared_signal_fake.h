#pragma once
// In-process shared signals for tests: a post calls this process's observers at once.

#include <string>
#include <vector>

namespace tt::platform::fake {

// Every name posted so far, in order.
std::vector<std::string> posted_signals();
void clear_posted_signals();

}  // namespace tt::platform::fake
