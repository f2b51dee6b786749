#pragma once
// Notification bubbles: the queue, the bubble window `notify` it is drawn in, where that window
// stands (under the tray icon, or under the open popover), its glide into place, the answers that
// lead into the shell, and the wait while a full-screen window hides the panel. No operation
// reports an error: a missing window or state object makes it do less.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/app.h"
#include "src/notify/queue.h"
#include "src/placement/placement.h"

namespace tt::notify {

// The window server's on-screen windows, front to back; registered by the desktop start-up. While
// none is registered (or it answers nothing) the panel counts as reachable.
struct ScreenWindows {
  std::function<std::optional<std::vector<ScreenWindow>>()> list;
};

// Gives the bubble the next id ("n0", "n1", ...) and queues it. Any thread: the list reaches the
// bubble window from the main loop, so a newer list is never followed by an older one.
void post(fw::App& app, Bubble bubble);
std::vector<Bubble> list(fw::App& app);
// Main loop: hands the queue to the bubble window, or hides it when the queue is empty.
void present(fw::App& app);
void announce(fw::App& app, const Bubble& bubble, const std::optional<std::string>& action);
bool tray_reachable(fw::App& app);
// Starts the waiter that publishes the queue once the panel is visible again, unless it runs.
void arm_wait(fw::App& app);
std::optional<placement::Point> notify_anchor(fw::App& app, fw::Window& notify);
void anchor_notify(fw::App& app, fw::Window& notify, double offset);
void glide_notify(fw::App& app);
void reanchor_notify(fw::App& app);

// Command bodies.
void notify(fw::App& app, Bubble bubble);
std::vector<Bubble> notifications(fw::App& app);
void notify_resize(fw::App& app, double height);
void notify_dismiss(fw::App& app, const std::string& id);
void notify_action(fw::App& app, const std::string& id, const std::string& action);

}  // namespace tt::notify
