#include "src/notify/queue.h"

#include <algorithm>

namespace tt::notify {

std::vector<Bubble> enqueue(std::vector<Bubble>& queue, Bubble bubble) {
  auto same = std::find_if(queue.begin(), queue.end(), [&](const Bubble& b) { return b.kind == bubble.kind; });
  if (same != queue.end())
    *same = std::move(bubble);
  else
    queue.push_back(std::move(bubble));
  std::vector<Bubble> dropped;
  while (queue.size() > kMaxBubbles) {
    dropped.push_back(std::move(queue.front()));
    queue.erase(queue.begin());
  }
  return dropped;
}

std::optional<Bubble> take(std::vector<Bubble>& queue, const std::string& id) {
  auto found = std::find_if(queue.begin(), queue.end(), [&](const Bubble& b) { return b.id == id; });
  if (found == queue.end()) return std::nullopt;
  Bubble taken = std::move(*found);
  queue.erase(found);
  return taken;
}

TargetEffect target_effect(const std::optional<std::string>& target) {
  if (!target) return {};
  if (*target == "timer") return {true, std::nullopt};
  if (*target == "tracking") return {false, Goto{"tracking", std::nullopt, false}};
  constexpr std::string_view kRule = "rule:";
  if (target->rfind(kRule, 0) == 0) {
    std::string term = target->substr(kRule.size());
    const bool blank = term.find_first_not_of(" \t\r\n\f\v") == std::string::npos;
    return {false, Goto{"tracking", blank ? std::nullopt : std::optional<std::string>(std::move(term)), false}};
  }
  return {};
}

bool tray_reachable(const std::optional<std::vector<ScreenWindow>>& windows, const std::vector<Display>& displays) {
  if (!windows) return true;
  auto front = std::find_if(windows->begin(), windows->end(), [](const ScreenWindow& w) { return w.normal_layer; });
  if (front == windows->end() || front->width <= 0 || displays.empty()) return true;
  const double cx = front->x + front->width / 2;
  const Display* under = nullptr;
  for (const auto& d : displays)
    if (cx >= d.x && cx < d.x + d.width) under = &d;
  if (!under) return true;
  return front->y > under->y || under->width > front->width;
}

}  // namespace tt::notify
