#pragma once
// The two global shortcuts: start/stop the timer, and show/hide the popover.

#include <iosfwd>
#include <string>

#include "framework/app.h"
#include "framework/plugins.h"

namespace tt::shell {

// The accelerator a shortcut has while its setting is absent ("setting:hotkey" or
// "setting:show_hotkey").
std::string default_accelerator(const std::string& setting_key);

// On key press: "hotkey" to every window (the popover starts or stops the timer).
void on_toggle_timer(fw::App& app, fw::ShortcutState state);
// On key press: shows or hides the popover.
void on_toggle_window(fw::App& app, fw::ShortcutState state);

fw::ShortcutHandler toggle_timer_handler(fw::App& app);
fw::ShortcutHandler toggle_window_handler(fw::App& app);
// The handler of the shortcut stored under `setting_key`.
fw::ShortcutHandler handler_for(fw::App& app, const std::string& setting_key);
// The setting that keeps the last registration error of the shortcut stored under `setting_key`.
std::string error_key(const std::string& setting_key);
// Writes that error ("" while the shortcut is in force) when the store is registered.
void record_hotkey_error(fw::App& app, const std::string& setting_key, const std::string& error);

// Registers both shortcuts at start-up; a refusal writes one line to `errors` and the other
// shortcut is still tried.
void register_hotkeys(fw::App& app, const std::string& hotkey, const std::string& show_hotkey, std::ostream& errors);

}  // namespace tt::shell
