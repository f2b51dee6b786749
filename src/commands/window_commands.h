#pragma once
// Bodies of the window and application commands that live in the command itself.

#include <optional>
#include <string>
#include <string_view>

#include "framework/app.h"
#include "src/db/store.h"
#include "core/result.h"

namespace tt::commands {

// The badge of the tray icon "main"; nothing while the tray is not built yet.
Status tray_text(fw::App& app, const std::optional<std::string>& text, const std::optional<bool>& running);
void hide_window(fw::App& app);
bool window_detached(fw::App& app);

// "prompted" for a build packaged as a Debian or RPM package (`package_kind` "deb" or "rpm"),
// otherwise "unattended".
std::string update_mode(std::string_view package_kind);
std::string update_mode();

void open_update(fw::App& app);
void update_installed(fw::App& app);

// Sets the activation policy, shows `settings` again about 120 ms later, stores "setting:dock_icon".
Status set_dock_icon(fw::App& app, db::Db& db, bool visible);

// Writes "week-summary.html" in the application-data folder and opens it with the default application.
Status write_week_summary(fw::App& app, const std::string& html);

}  // namespace tt::commands
