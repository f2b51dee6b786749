#pragma once
// Draws the tray title badge with Cairo and Pango: a dark rounded pill with the time text in white
// and, while running, a red stop square at its left end.

#include <string>

#include "framework/tray.h"
#include "src/tray_badge/badge.h"

namespace tt::tray_badge {

struct Drawn {
  fw::Image image;  // straight RGBA at `style.scale` device pixels per point
  Widths widths;    // points
};

// `text` must not be empty.
Drawn draw(const std::string& text, bool running, const fw::TrayStyle& style);

}  // namespace tt::tray_badge
