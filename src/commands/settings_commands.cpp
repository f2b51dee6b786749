#include "src/commands/settings_commands.h"

#include "src/db/settings.h"
#include "src/shell/hotkeys.h"
#include "src/shell/tray/tray_items.h"

namespace tt::commands {

using namespace tt::shell;

Result<std::optional<std::string>> setting_get(db::Db& db, const std::string& key) {
  return db.with([&](db::Connection& connection) { return db::meta_get(connection, db::settings::key(key)); });
}

Status setting_set(fw::App& app, db::Db& db, const std::string& key, const std::string& value) {
  auto stored =
      db.with([&](db::Connection& connection) { return db::meta_set(connection, db::settings::key(key), value); });
  if (!stored) return stored;
  if (key == "tracker_enabled") sync_tray_items(app);
  return {};
}

Status set_one_hotkey(fw::App& app, db::Db& db, const std::string& setting_key, const std::string& accelerator,
                      fw::ShortcutHandler handler) {
  return db.with([&](db::Connection& connection) -> Status {
    auto stored = db::meta_get(connection, setting_key);
    if (!stored) return stored.failure();
    const std::string in_force = stored->value_or(default_accelerator(setting_key));
    const bool was_registered = app.shortcuts().is_registered(in_force);
    (void)app.shortcuts().unregister_shortcut(in_force);
    if (auto registered = app.shortcuts().register_shortcut(accelerator, std::move(handler)); !registered) {
      // The refused change leaves the previous shortcut in force and stored.
      if (was_registered) (void)app.shortcuts().register_shortcut(in_force, handler_for(app, setting_key));
      (void)db::meta_set(connection, error_key(setting_key), registered.error());
      return registered;
    }
    (void)db::meta_set(connection, error_key(setting_key), "");
    return db::meta_set(connection, setting_key, accelerator);
  });
}

Status set_hotkey(fw::App& app, db::Db& db, const std::string& accelerator) {
  return set_one_hotkey(app, db, db::settings::kHotkey, accelerator, toggle_timer_handler(app));
}

Status set_show_hotkey(fw::App& app, db::Db& db, const std::string& accelerator) {
  return set_one_hotkey(app, db, db::settings::kShowHotkey, accelerator, toggle_window_handler(app));
}

}  // namespace tt::commands
