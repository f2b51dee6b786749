#include "src/lib/popover_visibility.h"

namespace tt::app {

void show_and_focus_main(fw::App& app) {
  auto main = app.window("main");
  if (!main) return;
  (void)main->show();
  (void)main->set_focus();
}

void toggle_popover(fw::App& app) {
  auto main = app.window("main");
  if (!main) return;
  auto visible = main->is_visible();
  if (visible.ok() && *visible) {
    (void)main->hide();
    return;
  }
  show_and_focus_main(app);
}

}  // namespace tt::app
