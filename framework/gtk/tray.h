#pragma once
// Menus and tray icons. A menu is built twice from one list: as a GTK menu the application pops
// up itself, and exported over D-Bus (dbusmenu) for StatusNotifierItem hosts. A tray icon is a
// StatusNotifierItem, with an XEmbed icon while no StatusNotifierWatcher runs.

#include <memory>
#include <vector>

#include "framework/tray.h"

namespace tt::fw::gtk {

class GtkApp;

class TrayHost {
 public:
  explicit TrayHost(GtkApp& app);
  ~TrayHost();
  Result<std::shared_ptr<Menu>> create_menu(const std::vector<MenuItemSpec>& items);
  Result<std::shared_ptr<TrayIcon>> create_tray(const TrayOptions& options);

 private:
  GtkApp& app_;
  int next_tray_ = 0;
};

}  // namespace tt::fw::gtk
