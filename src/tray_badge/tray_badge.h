#pragma once
// The badge on a tray icon: draws the title the popover sends and keeps the widths the stop-square
// test needs. Drawing runs on the main loop; the badge is drawn again only when its text, its
// running state or the panel's style changed.

#include <optional>
#include <string>

#include "framework/app.h"
#include "src/tray_badge/badge.h"

namespace tt::tray_badge {

// What was drawn last. Main loop only.
struct BadgeState {
  struct Shown {
    std::string text;
    bool running = false;
    fw::TrayStyle style;
    bool operator==(const Shown&) const = default;
  };
  std::optional<Shown> shown;
  Widths widths;
  int scale = 1;  // device pixels per point of the drawn image
};

// Sets the badge: an empty text removes it and switches the stop test off. Fails with the
// framework's text when the main loop cannot run the drawing, or when the tray refuses the image.
Status set(fw::App& app, fw::TrayIcon& tray, const std::string& text, bool running);

// Whether a click inside the title (as the host reported it) hits the stop square. False while
// no stop square is drawn or the host gave no position inside the item.
bool hits_stop(fw::App& app, const std::optional<fw::TitleHit>& hit);

// True while a stop square is drawn.
bool stop_drawn(fw::App& app);

}  // namespace tt::tray_badge
