#pragma once
// The shell's shared state objects. `setup` registers them once, in a fixed order, and they live
// until the process ends; users look them up by type and skip their work while one is missing.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/app.h"
#include "src/shell/bubble_records.h"
#include "core/guarded.h"

namespace tt::shell {

using Instant = std::chrono::steady_clock::time_point;

struct AtomicFlag {
  std::atomic<bool> value{false};
};

struct PhysicalPoint {
  double x = 0;
  double y = 0;
};

// The popover `main` is detached from the tray anchor.
struct DetachState : AtomicFlag {};
// The last size change of `main` and the last size seen of it.
struct ResizeGuard {
  Guarded<std::optional<Instant>> last_change;
  Guarded<std::optional<fw::Size>> last_size;
};
// The last hide of `main` on losing focus.
struct BlurHide {
  Guarded<std::optional<Instant>> last_hide;
};
// The settle-after-drag worker runs.
struct SnapPending : AtomicFlag {};
// The entry form's gutter is shown beside the popover.
struct FormGutter : AtomicFlag {};
// Payload of the open entry form, kept exactly as received.
struct EntryPayload {
  Guarded<std::optional<std::string>> payload;
};
// JSON of a deep link waiting for the popover.
struct PendingLink {
  Guarded<std::optional<std::string>> link;
};
// The slide animation of `main` runs.
struct Sliding : AtomicFlag {};
// The glide animation of `notify` runs.
struct NotifyGliding : AtomicFlag {};
// The last left click on the tray icon, physical pixels.
struct ClickPoint {
  Guarded<std::optional<PhysicalPoint>> point;
};
// What the settings window should open at.
struct PendingGoto {
  Guarded<std::optional<Goto>> go_to;
};
// Queued bubbles in order of arrival, at most five.
struct Queue {
  Guarded<std::vector<Bubble>> bubbles;
  std::atomic<std::uint64_t> next_id{0};  // bubble ids "n0", "n1", ... never reused within a run
};
// The menu-bar waiter of the bubbles runs.
struct Waiting : AtomicFlag {};
// An update was installed during this run.
struct UpdateInstalled : AtomicFlag {};
// Window events arrive late on X11: the outer size of `main` the program set itself (so its resize
// event does not count as the user's size), and when the program last moved `main` itself (a
// slide's end, a frame put on or taken off), so the moves that caused do not count as a drag.
struct OwnChanges {
  Guarded<std::optional<fw::Size>> size;
  Guarded<std::optional<Instant>> own_move;
};

// Objects 2 to 8, registered right after the store (`Db`, object 1).
void register_window_states(fw::App& app);
// Objects 9 to 15, registered after the launch links were handled.
void register_shell_states(fw::App& app);

}  // namespace tt::shell
