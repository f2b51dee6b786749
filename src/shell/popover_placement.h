#pragma once
// The popover `main` under the tray icon: placing, showing, hiding and toggling it, and keeping the
// entry form `entry` glued over it. Runs on the main loop; never reports an error: a missing
// window or state object, or a failed window query, makes an operation do less.

#include <cstdint>
#include <functional>
#include <optional>

#include "framework/app.h"
#include "src/placement/placement.h"

namespace tt::shell {

// What the popover asks of other parts of the shell. Registered as a state object by start-up;
// while it (or one of its members) is missing, the check passes and the action is skipped.
struct PopoverLinks {
  std::function<bool()> has_session;
  std::function<bool()> onboarding_done;
  std::function<void()> open_welcome;
  std::function<void()> open_get_started;
  std::function<void()> reanchor_notify;
};

// Where a window of that outer size goes under the tray icon "main"; `click` asks for the
// correction by the last tray click. Nothing without an icon rectangle or a monitor.
std::optional<placement::Anchor> tray_anchor(fw::App& app, std::uint32_t width, std::uint32_t height, bool click,
                                             double gutter, double scale);
// The form gutter of `main` in physical pixels at `scale` (0 while the gutter is off).
double form_gutter_px(fw::App& app, double scale);
// Emits "anchor-right" with the caret's distance from the window's right edge.
void emit_anchor_x(fw::App& app, double width, double scale, double icon_x, double window_x);

void position_near_tray(fw::App& app, fw::Window& main);
void present_main(fw::App& app, fw::Window& main);
void show_timer(fw::App& app);
void toggle(fw::App& app);
void mark_blur_hide(fw::App& app);
void position_entry(fw::App& app);
void attach_entry(fw::Window& main, fw::Window& entry);
bool entry_is_open(fw::App& app);

}  // namespace tt::shell
