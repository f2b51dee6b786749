#pragma once
// The plugins of the GTK App: opener, start at login, global shortcuts, deep links, menus and the
// tray, and the single-instance listener.

#include <memory>
#include <string>
#include <vector>

#include "framework/app.h"

namespace tt::fw::gtk {

class GtkApp;

class AppPlugins {
 public:
  AppPlugins(GtkApp& app, const std::vector<std::string>& args);
  ~AppPlugins();

  Opener& opener();
  Autostart& autostart();
  GlobalShortcuts& shortcuts();
  DeepLinks& deep_links();
  Result<std::shared_ptr<Menu>> create_menu(const std::vector<MenuItemSpec>& items);
  Result<std::shared_ptr<TrayIcon>> create_tray(const TrayOptions& options);
  // Links from a second launch, delivered to the deep-link listeners.
  void open_urls(const std::vector<std::string>& urls);
  // Releases what another process could trip over (the single-instance socket) before exec or exit.
  void before_exit();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tt::fw::gtk
