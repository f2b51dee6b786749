#include "src/shell/window_events.h"

#include "src/notify/notify.h"
#include "src/shell/popover_placement.h"
#include "src/shell/state.h"
#include "src/shell/tray/tray_icon.h"

namespace tt::shell {
namespace {

bool attached(fw::App& app) {
  auto detach = app.state<DetachState>();
  return !(detach && detach->value.load());
}

void on_main_event(fw::App& app, fw::Window& main, fw::WindowEvent& event) {
  switch (event.kind) {
    case fw::WindowEventKind::Resized:
      position_entry(app);
      break;
    case fw::WindowEventKind::Focused:
      if (entry_is_open(app))
        if (auto entry = app.window("entry")) attach_entry(main, *entry);
      break;
    case fw::WindowEventKind::Unfocused:
      if (attached(app) && !entry_is_open(app)) {
        (void)main.hide();
        mark_blur_hide(app);
      }
      notify::reanchor_notify(app);
      break;
    case fw::WindowEventKind::ThemeChanged:
      if (auto tray = app.tray("main")) (void)tray->set_icon_png(tray_icon_png(), true);
      break;
    default:
      break;
  }
}

}  // namespace

void on_window_event(fw::App& app, fw::Window& window, fw::WindowEvent& event) {
  const std::string label = window.label();
  if (event.kind == fw::WindowEventKind::CloseRequested && (label == "main" || label == "settings")) {
    event.prevent_close = true;
    (void)window.hide();
    return;
  }
  if (label == "main") return on_main_event(app, window, event);
  if (label == "entry" && event.kind == fw::WindowEventKind::Unfocused && entry_is_open(app) && attached(app)) {
    (void)window.hide();
    if (auto main = app.window("main")) (void)main->hide();
    mark_blur_hide(app);
  }
}

}  // namespace tt::shell
