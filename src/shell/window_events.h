#pragma once
// The shell's reaction to window events of `main`, `entry` and `settings`.

#include "framework/app.h"
#include "framework/window.h"

namespace tt::shell {

// Closing `main` or `settings` only hides it; `main` attached to the tray hides when it loses the
// focus (unless the entry form is open), and so does an open entry form with it; the form stays
// glued to `main` when `main` takes the focus; a theme change sets the tray icon again.
void on_window_event(fw::App& app, fw::Window& window, fw::WindowEvent& event);

}  // namespace tt::shell
