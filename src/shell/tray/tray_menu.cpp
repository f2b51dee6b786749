#include "src/shell/tray/tray_menu.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "src/shell/detach.h"
#include "src/shell/popover_placement.h"
#include "src/shell/session_windows.h"
#include "src/shell/settings_goto.h"
#include "src/shell/state.h"
#include "src/shell/tray/tray_icon.h"
#include "src/shell/tray/tray_items.h"
#include "src/sleep/sleep.h"
#include "src/tray_badge/tray_badge.h"

namespace tt::shell {
namespace {

std::vector<fw::MenuItemSpec> menu_items() {
  using fw::MenuItemKind;
  return {
      {"toggle", "Show / hide", MenuItemKind::Plain, true, false},
      {"detach", "Detach Window", MenuItemKind::Check, true, false},
      {"add-rule", "Add tracking rule\u2026", MenuItemKind::Plain, false, false},
      {"refresh", "Refresh projects and activities", MenuItemKind::Plain, true, false},
      {"settings", "Settings\u2026", MenuItemKind::Plain, true, false},
      {"help", "Help", MenuItemKind::Plain, true, false},
      {"", "", MenuItemKind::Separator, true, false},
      {"quit", "Quit Tovarin Time", MenuItemKind::Plain, true, false},
  };
}

void record_tray_click(fw::App& app, double x, double y) {
  if (auto point = app.state<ClickPoint>())
    point->point.with([&](std::optional<PhysicalPoint>& kept) { kept = PhysicalPoint{x, y}; });
}

void refresh_picker(fw::App& app) {
  auto main = app.window("main");
  if (main) {
    auto visible = main->is_visible();
    if (!visible.ok() || !*visible) toggle(app);
  }
  (void)app.emit("refresh-picker", nullptr);
}

}  // namespace

Status build_tray(fw::App& app) {
  auto menu = app.create_menu(menu_items());
  if (!menu) return menu.failure();
  app.manage(std::make_shared<TrayItems>(
      TrayItems{(*menu)->item("detach"), (*menu)->item("refresh"), (*menu)->item("add-rule")}));

  fw::TrayOptions options;
  options.id = "main";
  options.icon_png = tray_icon_png();
  options.icon_is_template = true;
  options.menu_on_left_click = false;
  auto tray = app.create_tray(options);
  if (!tray) return tray.failure();
  // The desktop's tray hosts open the menu the icon exports on a right click themselves, so the
  // menu stays attached; a left click never opens it.
  (void)(*tray)->set_menu(*menu);
  app.on_tray_event([&app](fw::TrayIcon& icon, const fw::TrayEvent& event) { on_tray_event(app, icon, event); });
  app.on_menu_event([&app](const std::string& id) { on_tray_menu(app, id); });
  app.manage(std::make_shared<TrayMenu>(TrayMenu{*menu}));
  sync_tray_items(app);
  return {};
}

void on_tray_event(fw::App& app, fw::TrayIcon& tray, const fw::TrayEvent& event) {
  if (event.kind != fw::TrayEventKind::Click || event.state != fw::ButtonState::Up) return;
  if (event.button == fw::MouseButton::Right) {
    (void)tray.popup_menu(fw::Position{static_cast<std::int32_t>(std::lround(event.x)),
                                      static_cast<std::int32_t>(std::lround(event.y))});
    return;
  }
  if (event.button != fw::MouseButton::Left) return;
  // Hosts that give no position inside the item never stop the timer on a guess.
  if (tray_badge::stop_drawn(app) && tray_badge::hits_stop(app, event.title_hit)) {
    (void)app.emit("tray-stop", nullptr);
    return;
  }
  record_tray_click(app, event.x, event.y);
  toggle(app);
}

void on_tray_menu(fw::App& app, const std::string& item_id) {
  if (item_id == "toggle") return toggle(app);
  if (item_id == "detach") return toggle_detached(app);
  if (item_id == "refresh") return refresh_picker(app);
  if (item_id == "settings") return show_settings(app);
  if (item_id == "add-rule") return go_to(app, Goto{"tracking", std::nullopt, true});
  if (item_id == "help") {
    (void)app.opener().open_url(std::string(TOVARIN_SERVICE_ORIGIN) + "/docs/desktop");
    return;
  }
  if (item_id == "quit") quit(app, [](int status) { std::exit(status); });
}

void quit(fw::App& app, const std::function<void(int)>& end_process) {
  if (app.request_exit(0)) return;
  sleep::stop_running_timer_if(app, sleep::kStopOnQuit);
  end_process(0);
}

}  // namespace tt::shell
