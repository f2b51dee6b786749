#include "src/shell/popover_placement.h"

#include <chrono>
#include <utility>
#include <vector>

#include "src/shell/state.h"

namespace tt::shell {
namespace {

placement::Rect to_rect(const fw::Rect& r) {
  return {static_cast<double>(r.position.x), static_cast<double>(r.position.y), static_cast<double>(r.size.width),
          static_cast<double>(r.size.height)};
}

bool flag_of(const std::shared_ptr<AtomicFlag>& flag) { return flag && flag->value.load(); }

bool detached(fw::App& app) { return flag_of(app.state<DetachState>()); }

std::optional<placement::Point> last_click(fw::App& app) {
  auto click = app.state<ClickPoint>();
  if (!click) return std::nullopt;
  auto point = click->point.with([](std::optional<PhysicalPoint>& p) { return p; });
  if (!point || !*point) return std::nullopt;
  return placement::Point{(*point)->x, (*point)->y};
}

double scale_of(const fw::Window& window) { return window.scale_factor().value_or(1.0); }

void reanchor_notify(fw::App& app) {
  auto links = app.state<PopoverLinks>();
  if (links && links->reanchor_notify) links->reanchor_notify();
}

}  // namespace

std::optional<placement::Anchor> tray_anchor(fw::App& app, std::uint32_t width, std::uint32_t height, bool click,
                                             double gutter, double scale) {
  auto tray = app.tray("main");
  if (!tray) return std::nullopt;

  const auto monitors = app.monitors();
  std::vector<placement::Monitor> list;
  std::optional<std::size_t> primary;
  const auto main_display = app.primary_monitor();
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    list.push_back({to_rect(monitors[i].frame), to_rect(monitors[i].work_area), monitors[i].scale});
    if (!primary && main_display && monitors[i] == *main_display) primary = i;
  }
  if (!primary && main_display) {
    primary = list.size();
    list.push_back({to_rect(main_display->frame), to_rect(main_display->work_area), main_display->scale});
  }
  // Hosts that report only the pointer's position leave the icon's place to the last click.
  std::optional<placement::TrayRect> icon;
  if (auto rect = tray->rect(); rect && *rect)
    icon = placement::TrayRect{to_rect(**rect)};
  else if (auto point = last_click(app))
    icon = placement::icon_from_click(*point, list);
  else
    icon = placement::icon_before_any_click(list, primary);
  if (!icon) return std::nullopt;
  return placement::tray_anchor(*icon, list, primary, click ? last_click(app) : std::nullopt, width, height, gutter,
                                scale);
}

double form_gutter_px(fw::App& app, double scale) {
  return placement::gutter_px(flag_of(app.state<FormGutter>()), scale);
}

void emit_anchor_x(fw::App& app, double width, double scale, double icon_x, double window_x) {
  const double value = placement::anchor_right(width, scale, icon_x, window_x, form_gutter_px(app, scale));
  (void)app.emit("anchor-right", value);
}

void position_near_tray(fw::App& app, fw::Window& main) {
  auto size = main.outer_size();
  if (!size) return;
  const double scale = scale_of(main);
  auto anchor = tray_anchor(app, size->width, size->height, true, form_gutter_px(app, scale), scale);
  if (!anchor) return;
  (void)main.set_position({placement::to_position(anchor->x), placement::to_position(anchor->y)});
  emit_anchor_x(app, size->width, scale_of(main), anchor->icon_x, anchor->x);
}

void present_main(fw::App& app, fw::Window& main) {
  (void)main.show();
  (void)main.set_focus();
  (void)app.emit("window-shown", nullptr);
}

void show_timer(fw::App& app) {
  auto main = app.window("main");
  if (!main) return;
  if (!detached(app)) position_near_tray(app, *main);
  present_main(app, *main);
  if (entry_is_open(app)) {
    position_entry(app);
    if (auto entry = app.window("entry")) {
      (void)entry->show();
      (void)entry->set_focus();
    }
  }
  reanchor_notify(app);
}

void toggle(fw::App& app) {
  auto links = app.state<PopoverLinks>();
  placement::ToggleInputs in;
  in.signed_in = !links || !links->has_session || links->has_session();
  in.onboarded = !links || !links->onboarding_done || links->onboarding_done();
  auto main = app.window("main");
  in.main_exists = main != nullptr;
  if (main) {
    in.visible = main->is_visible().value_or(false);
    in.detached = detached(app);
    in.focused = main->is_focused().value_or(false);
  }
  in.now = std::chrono::steady_clock::now();

  bool guard_broken = false;
  if (in.signed_in && in.onboarded && in.main_exists && !in.visible) {
    // A hide on focus loss stamps the slot; the next toggle that finds `main` hidden uses it up.
    if (auto blur = app.state<BlurHide>()) {
      auto taken = blur->last_hide.with([](std::optional<Instant>& stamp) { return std::exchange(stamp, {}); });
      if (taken)
        in.blur_hide = *taken;
      else
        guard_broken = true;
    }
  }

  switch (placement::toggle_action(in)) {
    case placement::ToggleAction::OpenWelcome:
      if (links->open_welcome) links->open_welcome();
      return;
    case placement::ToggleAction::OpenGetStarted:
      if (links->open_get_started) links->open_get_started();
      return;
    case placement::ToggleAction::Nothing:
      if (guard_broken) show_timer(app);
      return;
    case placement::ToggleAction::Present:
      present_main(app, *main);
      reanchor_notify(app);
      return;
    case placement::ToggleAction::Hide:
      (void)main->hide();
      reanchor_notify(app);
      return;
    case placement::ToggleAction::Show:
      show_timer(app);
      return;
  }
}

void mark_blur_hide(fw::App& app) {
  if (auto blur = app.state<BlurHide>())
    (void)blur->last_hide.with([](std::optional<Instant>& stamp) { stamp = std::chrono::steady_clock::now(); });
}

void position_entry(fw::App& app) {
  auto main = app.window("main");
  auto entry = app.window("entry");
  if (!main || !entry) return;
  auto scale = main->scale_factor();
  auto size = main->outer_size();
  auto position = main->outer_position();
  if (!scale || !size || !position) return;
  const auto p = placement::entry_placement(*scale, size->height, position->x, position->y, form_gutter_px(app, *scale),
                                            detached(app));
  const fw::Size wanted{p.width, p.height};
  auto current = entry->outer_size();
  if (!current || !(*current == wanted)) (void)entry->set_size(wanted);
  (void)entry->set_position({p.x, p.y});
}

void attach_entry(fw::Window& main, fw::Window& entry) { (void)main.attach_child(entry); }

bool entry_is_open(fw::App& app) {
  auto payload = app.state<EntryPayload>();
  if (!payload) return false;
  return payload->payload.with([](std::optional<std::string>& p) { return p.has_value(); }).value_or(false);
}

}  // namespace tt::shell
