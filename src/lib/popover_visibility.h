#pragma once
// Showing and hiding the popover `main` from the shortcuts and a second launch.

#include "framework/app.h"

namespace tt::app {

// Shows and focuses `main` where it stands; failures are ignored.
void show_and_focus_main(fw::App& app);
// Hides a visible `main`, shows a hidden one.
void toggle_popover(fw::App& app);

}  // namespace tt::app
