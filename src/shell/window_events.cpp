#include "src/shell/window_events.h"

#include <chrono>
#include <cmath>
#include <string>

#include "src/db/settings.h"
#include "src/db/store.h"
#include "src/notify/notify.h"
#include "src/shell/detach.h"
#include "src/shell/popover_placement.h"
#include "src/shell/state.h"
#include "src/shell/tray/tray_icon.h"

namespace tt::shell {
namespace {

bool attached(fw::App& app) {
  auto detach = app.state<DetachState>();
  return !(detach && detach->value.load());
}

bool recent(const std::optional<Instant>& at) {
  return at && std::chrono::steady_clock::now() - *at < placement::kBlurHideGuard;
}

// Whether the size is the one the program gave `main` itself; that event is used up.
bool own_size(fw::App& app, const fw::Size& size) {
  auto own = app.state<OwnChanges>();
  if (!own) return false;
  auto matched = own->size.with([&](std::optional<fw::Size>& expected) {
    const bool same = expected && expected->width == size.width && expected->height == size.height;
    if (same) expected.reset();
    return same;
  });
  return matched && *matched;
}

void save_size(fw::App& app, fw::Window& main, const fw::Size& size) {
  auto scale = main.scale_factor();
  if (!scale || *scale <= 0) return;
  const double width = size.width / *scale - form_gutter_px(app, *scale) / *scale;
  const double height = size.height / *scale;
  auto db = app.state<db::Db>();
  if (!(width > 0 && height > 0) || !db) return;
  auto whole = [](double v) { return std::to_string(static_cast<long long>(std::llround(v))); };
  (void)db->with([&](db::Connection& c) -> Status {
    (void)db::meta_set(c, db::settings::kWindowW, whole(width));
    (void)db::meta_set(c, db::settings::kWindowH, whole(height));
    return {};
  });
}

void on_resized(fw::App& app, fw::Window& main, const fw::Size& size) {
  position_entry(app);
  if (auto guard = app.state<ResizeGuard>()) {
    auto changed = guard->last_size.with([&](std::optional<fw::Size>& last) {
      const bool differs = !last || last->width != size.width || last->height != size.height;
      last = fw::Size{size.width, size.height};
      return differs;
    });
    if (!changed || *changed)
      (void)guard->last_change.with([](std::optional<Instant>& at) { at = std::chrono::steady_clock::now(); });
  }
  const bool minimized = main.is_minimized().value_or(false);
  if (auto visible = main.is_visible(); visible && *visible && !minimized) settle_after_drag(app);
  if (minimized) return;
  if (own_size(app, size)) return;  // the form gutter's resize is not the user's size
  save_size(app, main, size);
}

void on_moved(fw::App& app, fw::Window& main, const fw::Position& at) {
  if (!main.is_visible().value_or(false)) return;
  position_entry(app);
  if (auto sliding = app.state<Sliding>(); sliding && sliding->value.load()) return;
  if (auto guard = app.state<ResizeGuard>()) {
    auto last = guard->last_change.with([](std::optional<Instant>& v) { return v; });
    if (last && recent(*last)) return;
  }
  // Moves the slide caused can arrive after it ended.
  if (auto own = app.state<OwnChanges>()) {
    auto ended = own->own_move.with([](std::optional<Instant>& v) { return v; });
    if (ended && recent(*ended)) return;
  }
  auto size = main.outer_size();
  if (!size) return;
  const double scale = main.scale_factor().value_or(1.0);
  auto target = tray_anchor(app, size->width, size->height, true, form_gutter_px(app, scale), scale);
  if (!target) return;
  const bool away = placement::beyond_detach_distance(at.x - target->x, at.y - target->y);
  auto detach = app.state<DetachState>();
  if (detach && detach->value.load() != away) apply_detached(app, away);
  settle_after_drag(app);
  if (!away) emit_anchor_x(app, size->width, scale, target->icon_x, at.x);
}

void on_main_event(fw::App& app, fw::Window& main, fw::WindowEvent& event) {
  switch (event.kind) {
    case fw::WindowEventKind::Resized:
      on_resized(app, main, event.size);
      break;
    case fw::WindowEventKind::Moved:
      on_moved(app, main, event.position);
      break;
    case fw::WindowEventKind::Focused:
      if (entry_is_open(app))
        if (auto entry = app.window("entry")) attach_entry(main, *entry);
      break;
    case fw::WindowEventKind::Unfocused:
      if (attached(app) && !entry_is_open(app)) {
        (void)main.hide();
        mark_blur_hide(app);
      }
      notify::reanchor_notify(app);
      break;
    case fw::WindowEventKind::ThemeChanged:
      if (auto tray = app.tray("main")) (void)tray->set_icon_png(tray_icon_png(), true);
      break;
    default:
      break;
  }
}

}  // namespace

void on_window_event(fw::App& app, fw::Window& window, fw::WindowEvent& event) {
  const std::string label = window.label();
  if (event.kind == fw::WindowEventKind::CloseRequested && (label == "main" || label == "settings")) {
    event.prevent_close = true;
    (void)window.hide();
    return;
  }
  if (label == "main") return on_main_event(app, window, event);
  if (label == "entry" && event.kind == fw::WindowEventKind::Unfocused && entry_is_open(app) && attached(app)) {
    (void)window.hide();
    if (auto main = app.window("main")) (void)main->hide();
    mark_blur_hide(app);
  }
}

}  // namespace tt::shell
