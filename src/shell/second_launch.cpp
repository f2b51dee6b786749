#include "src/shell/second_launch.h"

namespace tt::shell {

void on_second_launch(fw::App& app, const fw::SecondLaunch&) {
  auto main = app.window("main");
  if (!main) return;
  (void)main->show();
  (void)main->set_focus();
}

}  // namespace tt::shell
