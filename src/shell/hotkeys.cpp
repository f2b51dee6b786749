#include "src/shell/hotkeys.h"

#include <ostream>

#include "src/db/settings.h"
#include "src/shell/popover_placement.h"

namespace tt::shell {

std::string default_accelerator(const std::string& setting_key) {
  return setting_key == db::settings::kShowHotkey ? db::settings::kDefaultShowHotkey : db::settings::kDefaultHotkey;
}

void on_toggle_timer(fw::App& app, fw::ShortcutState state) {
  if (state == fw::ShortcutState::Pressed) (void)app.emit("hotkey", nullptr);
}

void on_toggle_window(fw::App& app, fw::ShortcutState state) {
  if (state == fw::ShortcutState::Pressed) toggle(app);
}

fw::ShortcutHandler toggle_timer_handler(fw::App& app) {
  return [&app](fw::ShortcutState state) { on_toggle_timer(app, state); };
}

fw::ShortcutHandler toggle_window_handler(fw::App& app) {
  return [&app](fw::ShortcutState state) { on_toggle_window(app, state); };
}

void register_hotkeys(fw::App& app, const std::string& hotkey, const std::string& show_hotkey, std::ostream& errors) {
  auto try_register = [&](const std::string& accelerator, fw::ShortcutHandler handler) {
    if (auto registered = app.shortcuts().register_shortcut(accelerator, std::move(handler)); !registered)
      errors << "global hotkey " << accelerator << " could not be registered: " << registered.error() << "\n";
  };
  try_register(hotkey, toggle_timer_handler(app));
  try_register(show_hotkey, toggle_window_handler(app));
}

}  // namespace tt::shell
