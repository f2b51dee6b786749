#include "src/shell/session_windows.h"

#include <iostream>
#include <optional>
#include <string>

#include "src/db/settings.h"
#include "src/db/store.h"
#include "src/shell/popover_placement.h"
#include "src/shell/session_state.h"
#include "src/shell/tray/tray_items.h"

namespace tt::shell {
namespace {

const AuxWindow kWelcome{"welcome", "Welcome", {420, 480}, std::nullopt, false, "welcome"};
const AuxWindow kGetStarted{"getstarted", "Get Started", {460, 540}, std::nullopt, false, "get-started"};
const AuxWindow kSettings{"settings", "Tovarin Time Settings", {960, 700}, fw::LogicalSize{720, 560}, true,
                          "settings"};

}  // namespace

void open_or_bring_back(fw::App& app, const AuxWindow& spec) {
  if (auto window = app.window(spec.label)) {
    (void)window->show();
    (void)window->set_focus();
    return;
  }
  fw::WindowOptions options;
  options.label = spec.label;
  options.page = std::string("index.html?window=") + spec.label;
  options.title = spec.title;
  options.inner_size = spec.size;
  options.min_inner_size = spec.min_size;
  options.resizable = spec.resizable;
  options.center = true;
  auto created = app.create_window(options);
  if (!created) {
    std::cerr << "could not open the " << spec.failure_name << " window: " << created.error() << "\n";
    return;
  }
  (void)(*created)->set_focus();
}

void open_welcome(fw::App& app) { open_or_bring_back(app, kWelcome); }
void open_get_started(fw::App& app) { open_or_bring_back(app, kGetStarted); }
void show_settings(fw::App& app) { open_or_bring_back(app, kSettings); }

bool onboarding_is_done(fw::App& app) {
  auto db = app.state<db::Db>();
  if (!db) return true;
  auto held = db->lock();
  if (!held) return true;
  auto value = db::meta_get(held->connection(), db::settings::kOnboardingDone);
  return value.ok() && db::settings::is_on(*value);
}

void apply_session_state(fw::App& app) {
  sync_tray_items(app);
  if (signed_in(app)) {
    auto welcome = app.window("welcome");
    if (!onboarding_is_done(app)) open_get_started(app);
    // A sign-in from `welcome` by someone already onboarded ends in the popover.
    else if (welcome) show_timer(app);
    if (welcome) (void)welcome->close();
    return;
  }
  if (auto main = app.window("main")) (void)main->hide();
  open_welcome(app);
}

}  // namespace tt::shell
