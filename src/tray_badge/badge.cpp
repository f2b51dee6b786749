#include "src/tray_badge/badge.h"

#include <cmath>

namespace tt::tray_badge {

Geometry geometry(Extent text, bool running) {
  Geometry g;
  g.height = std::ceil(text.height + 2);
  g.text_width = std::ceil(text.width + 8);
  g.stop_width = running ? g.height : 0;
  g.stop_left = running ? 5 : 0;
  g.image_width = g.text_width + g.stop_left + g.stop_width;
  return g;
}

Colour stop_colour(bool dark) { return dark ? Colour{255, 26, 68, 1} : Colour{229, 0, 42, 1}; }

Colour text_background() { return {0, 0, 0, 0.55}; }

Colour foreground() { return {255, 255, 255, 1}; }

double round_point(double value) { return std::round(value); }

bool hit_stop(double x, double shown_width, const Widths& widths) {
  if (widths.stop_width <= 0) return false;
  if (std::fabs(shown_width - widths.title_width) > 2) return false;
  return widths.stop_left <= x && x < widths.stop_left + widths.stop_width;
}

}  // namespace tt::tray_badge
