#include "src/notify/notify.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "core/worker.h"
#include "src/shell/popover_placement.h"
#include "src/shell/session_state.h"
#include "src/shell/session_windows.h"
#include "src/shell/settings_goto.h"
#include "src/shell/state.h"

namespace tt::notify {
namespace {

using namespace std::chrono_literals;
constexpr auto kWaitInterval = 4s;
constexpr double kDropIn = 28;  // physical pixels above its place a hidden window starts from

std::shared_ptr<fw::Window> notify_window(fw::App& app) { return app.window("notify"); }

bool visible(fw::Window& window) { return window.is_visible().value_or(false); }

// Sets `flag`; false when it was set already or is missing.
bool claim(const std::shared_ptr<shell::AtomicFlag>& flag) { return flag && !flag->value.exchange(true); }

void announce_dropped(fw::App& app, const std::vector<Bubble>& dropped) {
  for (const auto& bubble : dropped) announce(app, bubble, std::nullopt);
}

// Queues `bubble` under a fresh id; answers the bubbles the cap pushed out.
std::vector<Bubble> enqueue_new(fw::App& app, Bubble bubble) {
  auto queue = app.state<shell::Queue>();
  static std::atomic<std::uint64_t> fallback_ids{0};
  auto& ids = queue ? queue->next_id : fallback_ids;
  bubble.id = "n" + std::to_string(ids.fetch_add(1));
  if (!queue) return {};
  auto dropped = queue->bubbles.with([&](std::vector<Bubble>& q) { return enqueue(q, std::move(bubble)); });
  return dropped ? *dropped : std::vector<Bubble>{};
}

std::optional<Bubble> take_bubble(fw::App& app, const std::string& id) {
  auto queue = app.state<shell::Queue>();
  if (!queue) return std::nullopt;
  auto taken = queue->bubbles.with([&](std::vector<Bubble>& q) { return take(q, id); });
  return taken ? *taken : std::nullopt;
}

std::optional<placement::Rect> work_area_of(fw::Window& window) {
  auto monitor = window.current_monitor();
  if (!monitor || !*monitor) return std::nullopt;
  const auto& a = (*monitor)->work_area;
  return placement::Rect{static_cast<double>(a.position.x), static_cast<double>(a.position.y),
                         static_cast<double>(a.size.width), static_cast<double>(a.size.height)};
}

std::optional<placement::Frame> attached_popover(fw::App& app) {
  auto detach = app.state<shell::DetachState>();
  if (detach && detach->value.load()) return std::nullopt;
  auto main = app.window("main");
  if (!main || !visible(*main)) return std::nullopt;
  auto at = main->outer_position();
  auto size = main->outer_size();
  if (!at || !size) return std::nullopt;
  return placement::Frame{static_cast<double>(at->x), static_cast<double>(at->y), static_cast<double>(size->width),
                          static_cast<double>(size->height)};
}

void move_to(fw::Window& window, double x, double y) {
  (void)window.set_position({placement::to_position(x), placement::to_position(y)});
}

}  // namespace

void post(fw::App& app, Bubble bubble) {
  auto dropped = enqueue_new(app, std::move(bubble));
  app.post([&app, dropped = std::move(dropped)] {
    announce_dropped(app, dropped);
    present(app);
  });
}

void notify(fw::App& app, Bubble bubble) {
  announce_dropped(app, enqueue_new(app, std::move(bubble)));
  present(app);
}

std::vector<Bubble> list(fw::App& app) {
  auto queue = app.state<shell::Queue>();
  if (!queue) return {};
  return queue->bubbles.with([](std::vector<Bubble>& q) { return q; }).value_or(std::vector<Bubble>{});
}

void present(fw::App& app) {
  const auto queued = list(app);
  auto window = notify_window(app);
  if (!window) return;
  if (queued.empty()) {
    (void)window->hide();
    return;
  }
  if (!tray_reachable(app)) return arm_wait(app);
  nlohmann::ordered_json payload = nlohmann::ordered_json::array();
  for (const auto& bubble : queued) payload.push_back(shell::to_json(bubble));
  (void)app.emit("notifications", fw::Json(payload));
}

void announce(fw::App& app, const Bubble& bubble, const std::optional<std::string>& action) {
  nlohmann::ordered_json closed;
  closed["id"] = bubble.id;
  closed["kind"] = bubble.kind;
  closed["action"] = action ? nlohmann::ordered_json(*action) : nlohmann::ordered_json(nullptr);
  (void)app.emit("notification-closed", fw::Json(closed));
}

bool tray_reachable(fw::App& app) {
  auto windows = app.state<ScreenWindows>();
  if (!windows || !windows->list) return true;
  std::vector<Display> displays;
  for (const auto& m : app.monitors())
    displays.push_back({static_cast<double>(m.frame.position.x), static_cast<double>(m.frame.position.y),
                        static_cast<double>(m.frame.size.width), static_cast<double>(m.frame.size.height)});
  return notify::tray_reachable(windows->list(), displays);
}

void arm_wait(fw::App& app) {
  auto waiting = app.state<shell::Waiting>();
  if (!claim(waiting)) return;
  const auto started = spawn_detached([&app, waiting] {
    std::size_t queued = 0;
    do {
      std::this_thread::sleep_for(kWaitInterval);
      queued = list(app).size();
    } while (queued > 0 && !tray_reachable(app));
    waiting->value.store(false);
    if (queued > 0) app.post([&app] { present(app); });
  });
  if (!started) waiting->value.store(false);
}

std::optional<placement::Point> notify_anchor(fw::App& app, fw::Window& notify) {
  auto size = notify.outer_size();
  if (!size) return std::nullopt;
  const double scale = notify.scale_factor().value_or(1.0);
  auto anchor = shell::tray_anchor(app, size->width, size->height, false, 0, scale);
  if (!anchor) return std::nullopt;
  return placement::bubble_position(*anchor, attached_popover(app), size->height, work_area_of(notify));
}

void anchor_notify(fw::App& app, fw::Window& notify, double offset) {
  auto gliding = app.state<shell::NotifyGliding>();
  if (gliding && gliding->value.load()) return;
  if (auto p = notify_anchor(app, notify)) move_to(notify, p->x, p->y + offset);
}

void glide_notify(fw::App& app) {
  auto window = notify_window(app);
  if (!window) return;
  auto target = notify_anchor(app, *window);
  auto start = window->outer_position();
  if (!target || !start) return;
  const double sx = start->x, sy = start->y;
  const double scale = window->scale_factor().value_or(1.0);
  const double distance = std::hypot(target->x - sx, target->y - sy) / scale;
  if (distance < 1) return;
  auto gliding = app.state<shell::NotifyGliding>();
  if (!claim(gliding)) return;
  const auto slide = placement::slide_schedule(distance);
  const auto started = spawn_detached([&app, gliding, slide, sx, sy, target = *target] {
    if (auto window = notify_window(app)) {
      for (int i = 1; i <= slide.frames; ++i) {
        const double e = placement::ease_out(static_cast<double>(i) / slide.frames);
        move_to(*window, sx + (target.x - sx) * e, sy + (target.y - sy) * e);
        std::this_thread::sleep_for(placement::kFrameInterval);
      }
      if (auto fresh = notify_anchor(app, *window)) move_to(*window, fresh->x, fresh->y);
    }
    gliding->value.store(false);
  });
  if (!started) gliding->value.store(false);
}

void reanchor_notify(fw::App& app) {
  auto window = notify_window(app);
  if (window && visible(*window)) glide_notify(app);
}

std::vector<Bubble> notifications(fw::App& app) {
  if (tray_reachable(app)) return list(app);
  arm_wait(app);
  return {};
}

void notify_resize(fw::App& app, double height) {
  auto window = notify_window(app);
  if (!window || !(height >= 1) || list(app).empty()) return;
  if (!tray_reachable(app)) return arm_wait(app);
  auto scale = window->scale_factor();
  const double physical = scale ? height * *scale : height;
  auto inner = window->inner_size();
  if (!inner) return;
  const std::uint32_t wanted = std::max<std::uint32_t>(placement::to_size(physical), 1);
  if (wanted != inner->height) (void)window->set_size({inner->width, wanted});
  const bool was_visible = visible(*window);
  anchor_notify(app, *window, was_visible ? 0 : -kDropIn);
  (void)window->show();
  if (!was_visible) glide_notify(app);
}

void notify_dismiss(fw::App& app, const std::string& id) {
  if (auto bubble = take_bubble(app, id)) announce(app, *bubble, std::nullopt);
  present(app);  // an unknown id still sends the current list, so a stale bubble can be closed
}

void notify_action(fw::App& app, const std::string& id, const std::string& action) {
  auto bubble = take_bubble(app, id);
  if (bubble) {
    auto chosen = std::find_if(bubble->actions.begin(), bubble->actions.end(),
                               [&](const shell::Action& a) { return a.id == action; });
    if (chosen != bubble->actions.end()) {
      const auto effect = target_effect(chosen->target);
      if (effect.show_timer && shell::signed_in(app) && shell::onboarding_is_done(app)) shell::show_timer(app);
      if (effect.go_to) shell::go_to(app, *effect.go_to);
    }
    announce(app, *bubble, action);
  }
  present(app);
}

}  // namespace tt::notify
