/*
 * Hands drawing to the main loop and records in a per-app BadgeState what was shown, so later
 * calls can skip equal requests and click tests can use the stored widths without drawing.
 */
#include "src/tray_badge/tray_badge.h"

#include "src/tray_badge/draw.h"

namespace tt::tray_badge {
namespace {

std::shared_ptr<BadgeState> state_of(fw::App& app) {
  // The second lookup returns the state the app holds.
  if (auto state = app.state<BadgeState>()) return state;
  app.manage(std::make_shared<BadgeState>());
  return app.state<BadgeState>();
}

Status draw_on(BadgeState& state, fw::TrayIcon& tray, const std::string& text, bool running) {
  BadgeState::Shown wanted{text, running, tray.style()};
  if (state.shown == wanted) return {};
  if (text.empty()) {
    if (auto cleared = tray.set_title_image({}); !cleared) return cleared;
    (void)tray.set_title("");
    // Zero widths make stop_drawn false.
    state.widths = {};
  } else {
    Drawn drawn = draw(text, running, wanted.style);
    if (auto shown = tray.set_title_image(drawn.image); !shown) return shown;
    (void)tray.set_title(text);
    state.widths = drawn.widths;
    // At least 1, because hits_stop divides by it.
    state.scale = std::max(wanted.style.scale, 1);
  }
  // Stored last, so after a refused image the same request is tried again.
  state.shown = std::move(wanted);
  return {};
}

}  // namespace

Status set(fw::App& app, fw::TrayIcon& tray, const std::string& text, bool running) {
  Status drawn;
  auto ran = app.invoke_blocking([&] { drawn = draw_on(*state_of(app), tray, text, running); });
  // ran tells whether the lambda ran, drawn how it ended.
  if (!ran) return ran;
  return drawn;
}

bool hits_stop(fw::App& app, const std::optional<fw::TitleHit>& hit) {
  auto state = app.state<BadgeState>();
  if (!state || !hit) return false;
  const double scale = state->scale;
  return hit_stop(hit->x / scale, hit->shown_width / scale, state->widths);
}

bool stop_drawn(fw::App& app) {
  auto state = app.state<BadgeState>();
  return state && state->widths.stop_width > 0;
}

}  // namespace tt::tray_badge
