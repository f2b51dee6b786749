#include "platform/fake/shared_signal_fake.h"

#include <map>
#include <mutex>


namespace tt::platform {
namespace {

struct Center {
  std::mutex mutex;
  std::multimap<std::string, std::function<void()>, std::less<>> observers;
  std::vector<std::string> posted;
};

Center& center() {
  static Center c;
  return c;
}

}  // namespace

namespace fake {

void post_shared_signal(std::string_view name) {
  std::vector<std::function<void()>> heard;
  {
    std::lock_guard lock(center().mutex);
    center().posted.emplace_back(name);
    auto [from, to] = center().observers.equal_range(name);
    for (auto it = from; it != to; ++it) heard.push_back(it->second);
  }
  for (auto& handler : heard) handler();
}

void observe_shared_signal(std::string_view name, std::function<void()> handler) {
  std::lock_guard lock(center().mutex);
  center().observers.emplace(std::string(name), std::move(handler));
}

std::vector<std::string> posted_signals() {
  std::lock_guard lock(center().mutex);
  return center().posted;
}

void clear_posted_signals() {
  std::lock_guard lock(center().mutex);
  center().posted.clear();
}

}  // namespace fake
}  // namespace tt::platform
