#pragma once
// The application's side of the Safari hand-over: on each of the two notifications, the report
// the extension left in the group's shared defaults becomes the matching tab record.

#include <optional>
#include <string>
#include <utility>

#include "framework/app.h"
#include "core/strict_json.h"
#include "platform/backends.h"

namespace tt::bridge::safari {

// Registers the two observers for the life of the process. Call once, on the main thread.
void watch(fw::App& app, const platform::Backends& backends);

// The observers' callbacks; a null handle does nothing.
void on_change(fw::App* app);
void on_tabs_change(fw::App* app);

// The url and title of "activeTab"; none when the suite or the record is missing.
std::optional<std::pair<std::string, std::string>> read_tab();
// {"origin", "title"} of each "openTabs" item with a non-empty origin; none when the suite, the
// record or its "tabs" array is missing.
std::optional<Json> read_tabs();

}  // namespace tt::bridge::safari
