#pragma once
// Whether this process may read other applications' window titles. X11 has no such permission:
// trust is granted, and asking for it or opening its settings does nothing.

namespace tt::platform {

bool accessibility_trusted();
void request_accessibility();
void open_accessibility_settings();

// True when a display can be reached, so the front window, titles and input can be sensed.
bool display_available();

}  // namespace tt::platform
