#pragma once
// The bubble queue as plain values: one bubble per kind, at most five, a replacement keeping its
// predecessor's place; and what an action's target asks of the shell.

#include <optional>
#include <string>
#include <vector>

#include "src/shell/bubble_records.h"

namespace tt::notify {

using shell::Bubble;
using shell::Goto;

inline constexpr std::size_t kMaxBubbles = 5;

// Adds `bubble`: in the place of a queued bubble of the same kind, else at the end; then drops the
// oldest while more than five are queued. Answers the bubbles dropped that way (not the replaced one).
std::vector<Bubble> enqueue(std::vector<Bubble>& queue, Bubble bubble);

// Removes and answers the first bubble with exactly this id.
std::optional<Bubble> take(std::vector<Bubble>& queue, const std::string& id);

// What choosing an action leads to in the shell.
struct TargetEffect {
  bool show_timer = false;
  std::optional<Goto> go_to;
};
// "timer" shows the popover, "tracking" the tracking tab, "rule:" + term the tracking tab for that
// term (no term when the rest is empty or white space); anything else only closes the bubble.
TargetEffect target_effect(const std::optional<std::string>& target);

// A window as the window server lists it, front to back, and whether it belongs to the layer of
// ordinary application windows.
struct ScreenWindow {
  double x = 0, y = 0, width = 0, height = 0;
  bool normal_layer = true;
};
struct Display {
  double x = 0, y = 0, width = 0, height = 0;
};
// False only when the front ordinary window starts at the very top of the display under its centre
// and covers its full width: a full-screen window hides the panel, and so the tray.
bool tray_reachable(const std::optional<std::vector<ScreenWindow>>& windows, const std::vector<Display>& displays);

}  // namespace tt::notify
