#pragma once
// The entry form's hand-over: the payload the popover passes to the `entry` window, showing and
// hiding that window beside `main`, the deep link waiting for the popover, and the form gutter.

#include <optional>
#include <string>

#include "framework/app.h"

namespace tt::commands {

// Logical width of the form gutter, the answer of `set_form_open` and `form_gutter`.
inline constexpr int kFormGutter = 160;

void show_entry_form(fw::App& app, const std::string& payload);
void hide_entry_form(fw::App& app);
std::optional<std::string> entry_form_payload(fw::App& app);
std::optional<std::string> take_entry_link(fw::App& app);
int set_form_open(fw::App& app, bool open);
int form_gutter();

// The options the `entry` window is created with.
fw::WindowOptions entry_window_options();

}  // namespace tt::commands
