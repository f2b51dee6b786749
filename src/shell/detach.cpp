/*
 * Switches the popover between its attached and detached states and brings it back under the tray
 * icon. The state flag changes first, then the window's frame, then its position. Waiting for the
 * mouse button and sliding both block, so the callers here run them on worker threads. An atomic
 * flag for each, kept in the app's state, lets one run at a time.
 */
#include "src/shell/detach.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "core/worker.h"
#include "src/shell/popover_placement.h"
#include "src/shell/session_state.h"
#include "src/shell/session_windows.h"
#include "src/shell/state.h"
#include "src/shell/tray/tray_items.h"

namespace tt::shell {
namespace {

using namespace std::chrono_literals;
constexpr auto kSettlePoll = 30ms;
constexpr auto kSettleLimit = 20s;

// exchange returns the old value, so only the caller that turned the flag from false to true wins.
// The winner must store false again when done; a missing flag counts as not won.
bool claim(const std::shared_ptr<AtomicFlag>& flag) { return flag && !flag->value.exchange(true); }

bool is_detached(fw::App& app) {
  auto detach = app.state<DetachState>();
  return detach && detach->value.load();
}

}  // namespace

void apply_detached(fw::App& app, bool detached) {
  if (auto detach = app.state<DetachState>()) detach->value.store(detached);
  if (auto main = app.window("main")) (void)main->set_skip_taskbar(!detached);
  if (auto items = app.state<TrayItems>(); items && items->detach) (void)items->detach->set_checked(detached);
  (void)app.emit("detached", detached);
}

void mark_own_move(fw::App& app) {
  if (auto own = app.state<OwnChanges>())
    own->own_move.with([](std::optional<Instant>& at) { at = std::chrono::steady_clock::now(); });
}

void apply_window_chrome(fw::App& app, bool detached) {
  if (auto main = app.window("main")) {
    // Stamped before the frame changes, so a move caused by that change finds the stamp already
    // set.
    mark_own_move(app);
    (void)main->set_decorations(detached);
  }
  (void)app.emit("window-framed", detached);
  position_entry(app);
}

void settle_after_drag(fw::App& app) {
  auto pending = app.state<SnapPending>();
  // Claimed on the calling thread, before the worker exists, so repeated calls during one drag
  // start a single worker.
  if (!claim(pending)) return;
  spawn_detached_or_abort([&app, pending] {
    const auto deadline = std::chrono::steady_clock::now() + kSettleLimit;
    // An unknown button state counts as released, and the deadline ends the wait if the button
    // never reads as up.
    while (app.primary_button_pressed().value_or(false) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(kSettlePoll);
    // Read only after the wait, so that a change of state during the drag counts.
    const bool detached = is_detached(app);
    app.post([&app, detached] { apply_window_chrome(app, detached); });
    if (!detached) slide_to_anchor(app);
    // Released only after the slide has begun and ended, so no moment shows neither settling nor sliding.
    pending->value.store(false);
  });
}

void slide_to_anchor(fw::App& app) {
  auto main = app.window("main");
  if (!main) return;
  auto size = main->outer_size();
  auto start = main->outer_position();
  if (!size || !start) return;
  const double scale = main->scale_factor().value_or(1.0);
  auto target = tray_anchor(app, size->width, size->height, true, form_gutter_px(app, scale), scale);
  if (!target) return;
  const double dx = target->x - start->x, dy = target->y - start->y;
  // Within a pixel on both axes there is nothing to slide, and the flag is left unclaimed.
  if (std::fabs(dx) < 1 && std::fabs(dy) < 1) return;
  auto sliding = app.state<Sliding>();
  // From here to the release at the end there must be no early return, or the flag would stay set
  // and block later slides.
  if (!claim(sliding)) return;
  // The distance is physical and the schedule wants logical pixels: 1200 pixels at scale 2 are 600
  // logical, which take 210 ms.
  const auto slide = placement::slide_schedule(std::hypot(dx, dy) / scale);
  for (int i = 1; i <= slide.frames; ++i) {
    // Halfway through the frames `e` is 1 - 0.5 x 0.5 = 0.75, so the window starts fast and slows
    // towards the anchor.
    const double e = placement::ease_out(static_cast<double>(i) / slide.frames);
    const double x = start->x + dx * e, y = start->y + dy * e;
    (void)main->set_position({placement::to_position(x), placement::to_position(y)});
    // The icon stays put while the window moves, so the caret offset has to be sent anew for each
    // frame.
    emit_anchor_x(app, size->width, scale, target->icon_x, x);
    std::this_thread::sleep_for(placement::kFrameInterval);
  }
  (void)main->set_position({placement::to_position(target->x), placement::to_position(target->y)});
  emit_anchor_x(app, size->width, scale, target->icon_x, target->x);
  // Stamped before the sliding flag is cleared, leaving no gap between the two marks.
  mark_own_move(app);
  sliding->value.store(false);
}

void return_to_anchor(fw::App& app) {
  spawn_detached_or_abort([&app] { slide_to_anchor(app); });
}

void toggle_detached(fw::App& app) {
  if (!signed_in(app) || !onboarding_is_done(app)) return;
  const bool detached = !is_detached(app);
  apply_detached(app, detached);
  apply_window_chrome(app, detached);
  auto main = app.window("main");
  if (!main) return;
  if (detached) return present_main(app, *main);
  if (main->is_visible().value_or(false))
    return_to_anchor(app);
  else
    position_near_tray(app, *main);
}

}  // namespace tt::shell
