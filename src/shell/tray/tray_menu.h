#pragma once
// The tray icon "main" and its menu: building them at start-up, clicks on the icon, and the
// actions of the menu items.

#include <string>

#include "framework/app.h"
#include "framework/tray.h"
#include "core/result.h"

namespace tt::shell {

// Creates the menu items, registers `TrayItems`, builds the icon with its handlers, registers
// `TrayMenu` and sets the items' enabled states. Fails when the menu or the icon cannot be made.
Status build_tray(fw::App& app);

// Left click released: remember the point and show or hide the popover. Right click released:
// pop the menu up at the click.
void on_tray_event(fw::App& app, fw::TrayIcon& tray, const fw::TrayEvent& event);

// The action of one menu item; an unknown id does nothing.
void on_tray_menu(fw::App& app, const std::string& item_id);

}  // namespace tt::shell
