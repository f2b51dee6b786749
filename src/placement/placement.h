#pragma once
// Geometry of the popover `main` and the entry form `entry`: where they go under the tray icon,
// the caret offset, the form gutter, and whether a toggle may reopen the popover. Pure functions:
// every input (monitors, tray rectangle, window sizes, instants) is passed in.

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace tt::placement {

// Logical width of the form gutter.
inline constexpr double kFormGutterLogical = 160.0;
// Logical width of the entry form window, which holds only the form's card.
inline constexpr double kEntryFormLogical = 340.0;
// A tray click within this time after a hide on focus loss does not reopen the popover.
inline constexpr std::chrono::milliseconds kBlurHideGuard{400};

struct Point {
  double x = 0;
  double y = 0;
};

// A rectangle in physical pixels of the desktop (origin at the top-left of the primary display).
struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

struct Monitor {
  Rect bounds;     // physical
  Rect work_area;  // physical: the part not covered by panels
  double scale = 1;
};

// The tray icon's rectangle as the tray reports it: physical pixels, or logical when `logical`.
struct TrayRect {
  Rect rect;
  bool logical = false;
};

struct Anchor {
  double x = 0;       // window position, physical
  double y = 0;
  double icon_x = 0;  // the icon's horizontal centre, physical
  bool below = true;  // the window opens below the icon
};

// Nearest integer, halves away from zero, clamped to the signed 32-bit range; NaN becomes 0.
std::int32_t to_position(double value);
// Nearest integer, halves away from zero, clamped to 0 ... 4,294,967,295; NaN becomes 0.
std::uint32_t to_size(double value);

// The form gutter in physical pixels: 160 x scale rounded while the gutter is on, else 0.
double gutter_px(bool on, double scale);

// The icon's rectangle as far as a click point tells it, for hosts that report only the pointer:
// a zero-width strip at the click's x across the panel (the part of the clicked monitor outside
// its work area, above or below), or the bare point when the click lies inside the work area.
// Nothing when no monitor holds the point.
std::optional<TrayRect> icon_from_click(Point click, const std::vector<Monitor>& monitors);

// Before any click on such a host: the right end of the panel of the primary monitor, where trays
// stand (as `icon_from_click` at its last pixel column, on its top or bottom edge).
std::optional<TrayRect> icon_before_any_click(const std::vector<Monitor>& monitors, std::optional<std::size_t> primary);

// Where a window of `width` x `height` physical pixels goes under the tray icon. `click` is the last
// tray click (physical) when the click correction is asked for; `primary` indexes `monitors`.
// Nothing when no monitor holds the icon and there is no primary monitor.
std::optional<Anchor> tray_anchor(const TrayRect& tray, const std::vector<Monitor>& monitors,
                                  std::optional<std::size_t> primary, std::optional<Point> click,
                                  double width, double height, double gutter, double scale);

// The "anchor-right" value: logical distance from the icon's centre to the window's right edge,
// clamped so the caret stays on the popover proper. `gutter` is physical.
double anchor_right(double width, double scale, double icon_x, double window_x, double gutter);

// Size and position of `entry` beside the popover proper, on its left: the form window ends where
// the popover proper begins (covering the gutter while it is on), so neither hides the other.
struct EntryPlacement {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 1;
  std::uint32_t height = 1;
};
EntryPlacement entry_placement(double scale, double main_height, double main_x, double main_y, double gutter,
                               bool detached);

// How `main` grows or shrinks by the gutter when the form opens or closes.
struct FormResize {
  std::uint32_t width = 1;  // new outer width
  double delta = 0;         // +gutter when opening, -gutter when closing
  double shift_x = 0;       // target position minus the current position
  double shift_y = 0;
  bool anchored = false;    // the target came from the tray anchor
};
// `anchor` is the tray anchor for the new width (when the caller found one); it is used only
// while attached, otherwise the window keeps its right edge.
FormResize form_resize(bool open, double scale, double width, double x, double y, bool detached,
                       const std::optional<Anchor>& anchor);
// The width `form_resize` gives, for computing the anchor before it.
std::uint32_t form_resized_width(bool open, double scale, double width);

// The slide of the popover onto its anchor and the glide of the bubble window: 0.35 ms per logical
// pixel of distance, 160 to 280 ms in all, in frames 12 ms apart (at least one).
inline constexpr std::chrono::milliseconds kFrameInterval{12};
struct Slide {
  double duration_ms = 0;
  int frames = 1;
};
Slide slide_schedule(double distance_logical);
// Ease-out quadratic: 1 - (1 - t)^2.
double ease_out(double t);

// Where the bubble window of height `height` goes: at the anchor under the icon, or 8 pixels below
// (above, when the anchor opens upward) the attached popover while it is shown; then kept inside
// the work area of its monitor. All physical.
struct Frame {
  double x = 0, y = 0, width = 0, height = 0;
};
Point bubble_position(const Anchor& anchor, const std::optional<Frame>& popover, double height,
                      const std::optional<Rect>& work_area);

// Dragging the attached popover farther than this from its anchor (physical pixels) detaches it.
inline constexpr double kDetachDistance = 48;
bool beyond_detach_distance(double dx, double dy);

// What `toggle` does.
enum class ToggleAction { OpenWelcome, OpenGetStarted, Nothing, Present, Hide, Show };

struct ToggleInputs {
  bool signed_in = false;
  bool onboarded = false;
  bool main_exists = false;
  bool visible = false;
  bool detached = false;
  bool focused = false;
  // The stamp of the last hide on focus loss, already taken out of its slot.
  std::optional<std::chrono::steady_clock::time_point> blur_hide;
  std::chrono::steady_clock::time_point now;
};
ToggleAction toggle_action(const ToggleInputs& in);

}  // namespace tt::placement
