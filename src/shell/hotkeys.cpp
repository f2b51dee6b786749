/*
 * Registers the two global shortcuts and stores the outcome of each in the database.
 * `register_hotkeys` picks a handler by setting key: one emits the "hotkey" event, the other
 * toggles the popover. In the helpers that choose by key, any key other than `kShowHotkey` is
 * treated as the timer's.
 */
#include "src/shell/hotkeys.h"

#include <ostream>

#include "src/db/settings.h"
#include "src/db/store.h"
#include "src/shell/popover_placement.h"

namespace tt::shell {

std::string default_accelerator(const std::string& setting_key) {
  return setting_key == db::settings::kShowHotkey ? db::settings::kDefaultShowHotkey : db::settings::kDefaultHotkey;
}

void on_toggle_timer(fw::App& app, fw::ShortcutState state) {
  if (state == fw::ShortcutState::Pressed) (void)app.emit("hotkey", nullptr);
}

void on_toggle_window(fw::App& app, fw::ShortcutState state) {
  // Only the press counts; acting on the release as well would toggle twice for each keystroke.
  if (state == fw::ShortcutState::Pressed) toggle(app);
}

fw::ShortcutHandler toggle_timer_handler(fw::App& app) {
  // The handler holds a reference to `app`, so `app` must outlive the registration.
  return [&app](fw::ShortcutState state) { on_toggle_timer(app, state); };
}

fw::ShortcutHandler toggle_window_handler(fw::App& app) {
  return [&app](fw::ShortcutState state) { on_toggle_window(app, state); };
}

fw::ShortcutHandler handler_for(fw::App& app, const std::string& setting_key) {
  return setting_key == db::settings::kShowHotkey ? toggle_window_handler(app) : toggle_timer_handler(app);
}

std::string error_key(const std::string& setting_key) {
  return setting_key == db::settings::kShowHotkey ? db::settings::kShowHotkeyError : db::settings::kHotkeyError;
}

void record_hotkey_error(fw::App& app, const std::string& setting_key, const std::string& error) {
  // Without a database the outcome is not recorded, and a failed write is ignored.
  if (auto db = app.state<db::Db>())
    (void)db->with([&](db::Connection& c) { return db::meta_set(c, error_key(setting_key), error); });
}

void register_hotkeys(fw::App& app, const std::string& hotkey, const std::string& show_hotkey, std::ostream& errors) {
  auto try_register = [&](const std::string& setting_key, const std::string& accelerator) {
    auto registered = app.shortcuts().register_shortcut(accelerator, handler_for(app, setting_key));
    if (!registered)
      errors << "global hotkey " << accelerator << " could not be registered: " << registered.error() << "\n";
    // Recorded after a success too, which overwrites the error left by an earlier failed attempt.
    record_hotkey_error(app, setting_key, registered ? "" : registered.error());
  };
  // The two attempts are independent: if the first fails, the second still runs.
  try_register(db::settings::kHotkey, hotkey);
  try_register(db::settings::kShowHotkey, show_hotkey);
}

}  // namespace tt::shell
