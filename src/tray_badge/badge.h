#pragma once
// The tray title badge as numbers: its geometry from the measured texts, its colours, and the
// stop-square hit test. Pure functions; sizes are in points of the panel (logical pixels).

#include <cstdint>

namespace tt::tray_badge {

struct Extent {
  double width = 0;
  double height = 0;
};

struct Geometry {
  double height = 0;       // pill height h = ceil(th + 2)
  double text_width = 0;   // text area ceil(tw + 8)
  double stop_width = 0;   // h while running, else 0
  double stop_left = 0;    // 5 while running, else 0
  double image_width = 0;  // text area + stop left + stop width
};

// The three values the click test needs; all 0 while no badge is drawn.
struct Widths {
  double stop_width = 0;
  double title_width = 0;
  double stop_left = 0;
  bool operator==(const Widths&) const = default;
};

inline constexpr double kCornerRadius = 4;

Geometry geometry(Extent text, bool running);

struct Colour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  double alpha = 1;
  bool operator==(const Colour&) const = default;
};

Colour stop_colour(bool dark);
Colour text_background();
Colour foreground();

// Nearest whole point, halves away from zero.
double round_point(double value);

// Whether a click `x` points from the left edge of the shown title hits the stop area. A title
// shown more than 2 points wider or narrower than the drawn one never counts as a hit.
bool hit_stop(double x, double shown_width, const Widths& widths);

}  // namespace tt::tray_badge
