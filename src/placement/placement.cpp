#include "src/placement/placement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tt::placement {
namespace {

constexpr double kMargin = 8.0;         // logical, left, right and top when opening upward
constexpr double kCaretLimit = 16.0;    // logical, the caret's least distance from an edge
constexpr double kDetachedInset = 32.0; // logical, the title strip of a detached popover

template <typename Int>
Int round_clamped(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);  // halves away from zero
  constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<Int>::max());
  return static_cast<Int>(std::clamp(rounded, lo, hi));
}

bool contains(const Rect& r, double px, double py) {
  return px >= r.x && py >= r.y && px < r.x + r.width && py < r.y + r.height;
}

Rect divided(const Rect& r, double by) { return {r.x / by, r.y / by, r.width / by, r.height / by}; }

const Monitor* monitor_of_tray(const TrayRect& tray, const std::vector<Monitor>& monitors,
                               std::optional<std::size_t> primary) {
  for (const auto& m : monitors) {
    const double factor = tray.logical ? m.scale : 1.0;
    if (contains(m.bounds, tray.rect.x * factor, tray.rect.y * factor)) return &m;
  }
  if (primary && *primary < monitors.size()) return &monitors[*primary];
  return nullptr;
}

}  // namespace

std::int32_t to_position(double value) { return round_clamped<std::int32_t>(value); }

std::uint32_t to_size(double value) { return round_clamped<std::uint32_t>(value); }

double gutter_px(bool on, double scale) { return on ? std::round(kFormGutterLogical * scale) : 0.0; }

std::optional<TrayRect> icon_from_click(Point click, const std::vector<Monitor>& monitors) {
  for (const auto& m : monitors) {
    if (!contains(m.bounds, click.x, click.y)) continue;
    const Rect& b = m.bounds;
    const Rect& a = m.work_area;
    if (click.y < a.y) return TrayRect{{click.x, b.y, 0, a.y - b.y}};
    if (click.y >= a.y + a.height) return TrayRect{{click.x, a.y + a.height, 0, b.y + b.height - a.y - a.height}};
    return TrayRect{{click.x, click.y, 0, 0}};
  }
  return std::nullopt;
}

std::optional<TrayRect> icon_before_any_click(const std::vector<Monitor>& monitors, std::optional<std::size_t> primary) {
  if (!primary || *primary >= monitors.size()) return std::nullopt;
  const Monitor& m = monitors[*primary];
  const double right = m.bounds.x + m.bounds.width - 1;
  const bool bottom = m.work_area.y <= m.bounds.y && m.work_area.y + m.work_area.height < m.bounds.y + m.bounds.height;
  return icon_from_click({right, bottom ? m.bounds.y + m.bounds.height - 1 : m.bounds.y}, monitors);
}

std::optional<Anchor> tray_anchor(const TrayRect& tray, const std::vector<Monitor>& monitors,
                                  std::optional<std::size_t> primary, std::optional<Point> click,
                                  double width, double height, double gutter, double scale) {
  const Monitor* m = monitor_of_tray(tray, monitors, primary);
  if (!m) return std::nullopt;

  Rect icon = tray.logical ? tray.rect : divided(tray.rect, m->scale);
  double s = m->scale;
  Rect area = m->work_area;

  if (click) {
    const double px = click->x / m->scale, py = click->y / m->scale;
    for (const auto& r : monitors) {
      const Rect rl = divided(r.bounds, r.scale);
      if (!contains(rl, px, py)) continue;
      const Rect ml = divided(m->bounds, m->scale);
      icon.x += (rl.x + rl.width) - (ml.x + ml.width);
      icon.y += rl.y - ml.y;
      s = r.scale;
      area = r.work_area;
      break;
    }
  }

  const Rect a = divided(area, s);
  const double w = width / scale, h = height / scale, g = gutter / scale;
  const double cx = icon.x + icon.width / 2;

  const double desired = cx - std::max(w - g, 1.0) / 2 - g;
  const double min_x = a.x + kMargin;
  const double max_x = std::max(a.x + a.width - w - kMargin, min_x);
  const double x = std::clamp(desired, min_x, max_x);

  const bool below = (a.y + a.height / 2) > (icon.y + icon.height / 2);
  const double y = below ? icon.y + icon.height : std::max(icon.y - h, a.y + kMargin);

  return Anchor{x * scale, y * scale, cx * scale, below};
}

bool beyond_detach_distance(double dx, double dy) { return std::hypot(dx, dy) > kDetachDistance; }

Slide slide_schedule(double distance_logical) {
  const double duration = std::clamp(distance_logical * 0.35, 160.0, 280.0);
  return {duration, std::max(1, static_cast<int>(std::lround(duration / kFrameInterval.count())))};
}

double ease_out(double t) { return 1 - (1 - t) * (1 - t); }

Point bubble_position(const Anchor& anchor, const std::optional<Frame>& popover, double height,
                      const std::optional<Rect>& work_area) {
  constexpr double kGap = 8;
  Point p{anchor.x, anchor.y};
  if (popover) p.y = anchor.below ? popover->y + popover->height + kGap : popover->y - height - kGap;
  if (work_area) p.y = std::clamp(p.y, work_area->y, std::max(work_area->y + work_area->height - height, work_area->y));
  return p;
}

double anchor_right(double width, double scale, double icon_x, double window_x, double gutter) {
  const double p = (width - gutter) / scale;
  const double m = std::min(p / 2, kCaretLimit);
  const double value = (window_x + width - icon_x) / scale;
  return std::clamp(value, m, std::max(p - m, m));
}

EntryPlacement entry_placement(double scale, double main_height, double main_x, double main_y, double gutter,
                               bool detached) {
  const std::uint32_t form = std::max<std::uint32_t>(to_size(kEntryFormLogical * scale), 1);
  const double inset = detached ? std::max(std::round(kDetachedInset * scale), 0.0) : 0.0;
  EntryPlacement p;
  p.x = to_position(main_x + gutter - form);
  p.y = to_position(main_y + inset);
  p.width = form;
  p.height = std::max<std::uint32_t>(to_size(std::max(main_height - inset, 0.0)), 1);
  return p;
}

std::uint32_t form_resized_width(bool open, double scale, double width) {
  const double delta = open ? gutter_px(true, scale) : -gutter_px(true, scale);
  return to_size(std::max(width + delta, 1.0));
}

FormResize form_resize(bool open, double scale, double width, double x, double y, bool detached,
                       const std::optional<Anchor>& anchor) {
  FormResize r;
  r.delta = open ? gutter_px(true, scale) : -gutter_px(true, scale);
  r.width = form_resized_width(open, scale, width);
  r.anchored = !detached && anchor.has_value();
  const double target_x = r.anchored ? anchor->x : x - r.delta;
  const double target_y = r.anchored ? anchor->y : y;
  r.shift_x = target_x - x;
  r.shift_y = target_y - y;
  return r;
}

ToggleAction toggle_action(const ToggleInputs& in) {
  if (!in.signed_in) return ToggleAction::OpenWelcome;
  if (!in.onboarded) return ToggleAction::OpenGetStarted;
  if (!in.main_exists) return ToggleAction::Nothing;
  if (in.visible) return in.detached && !in.focused ? ToggleAction::Present : ToggleAction::Hide;
  if (in.blur_hide && in.now - *in.blur_hide < kBlurHideGuard) return ToggleAction::Nothing;
  return ToggleAction::Show;
}

}  // namespace tt::placement
