#pragma once
// The tray icon "main" and its menu: building them at start-up, clicks on the icon, and the
// actions of the menu items.

#include <functional>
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

// Requests the exit with status 0; when the request cannot reach the event loop, stops the timer
// as the exit handling would ("setting:stop_on_quit") and ends the process with `end_process`.
void quit(fw::App& app, const std::function<void(int)>& end_process);

}  // namespace tt::shell
