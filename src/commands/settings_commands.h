#pragma once
// The settings commands and the replacement of one global shortcut.

#include <optional>
#include <string>

#include "framework/app.h"
#include "src/db/store.h"
#include "core/result.h"

namespace tt::commands {

// The stored text of "setting:" + key, none when absent.
Result<std::optional<std::string>> setting_get(db::Db& db, const std::string& key);
// Stores "setting:" + key = value; "tracker_enabled" also refreshes the tray items.
Status setting_set(fw::App& app, db::Db& db, const std::string& key, const std::string& value);

// Unregisters the accelerator in force under `setting_key` (the stored one, else its default),
// registers `accelerator` with `handler` and stores it. Holds the store lock throughout.
Status set_one_hotkey(fw::App& app, db::Db& db, const std::string& setting_key, const std::string& accelerator,
                      fw::ShortcutHandler handler);

Status set_hotkey(fw::App& app, db::Db& db, const std::string& accelerator);
Status set_show_hotkey(fw::App& app, db::Db& db, const std::string& accelerator);

}  // namespace tt::commands
