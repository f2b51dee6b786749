#include "src/shell/setup.h"

#include <iostream>
#include <memory>

#include "src/auth/sign_in.h"
#include "src/bridge/manifests.h"
#include "src/bridge/safari_reader.h"
#include "src/db/store.h"
#include "src/notify/notify.h"
#include "src/shell/deep_links.h"
#include "src/shell/hotkeys.h"
#include "src/shell/popover_placement.h"
#include "src/shell/session_windows.h"
#include "src/shell/session_state.h"
#include "src/shell/startup_values.h"
#include "src/shell/state.h"
#include "src/shell/tray/tray_menu.h"
#include "src/shot/shot.h"
#include "src/sleep/sleep.h"
#include "src/watch/sampler.h"

namespace tt::shell {
namespace {

// What the popover needs of the rest of the shell.
void register_popover_links(fw::App& app) {
  auto links = std::make_shared<PopoverLinks>();
  links->has_session = [&app] { return signed_in(app); };
  links->onboarding_done = [&app] { return onboarding_is_done(app); };
  links->open_welcome = [&app] { open_welcome(app); };
  links->open_get_started = [&app] { open_get_started(app); };
  links->reanchor_notify = [&app] { notify::reanchor_notify(app); };
  app.manage(std::move(links));
}

// The sampler's bubbles join the queue like the page's.
void register_bubble_poster(fw::App& app) {
  auto poster = std::make_shared<watch::BubblePoster>();
  poster->post = [&app](const nlohmann::json& record) {
    if (auto bubble = read_bubble(record)) notify::post(app, std::move(*bubble));
  };
  app.manage(std::move(poster));
}

void restore_size(fw::App& app, const std::optional<fw::LogicalSize>& size) {
  if (!size) return;
  if (auto main = app.window("main")) (void)main->set_logical_size(*size);
}

}  // namespace

void start_background(fw::App& app, const platform::Backends& backends) {
  sleep::watch(app, backends);
  bridge::safari::watch(app, backends);
  bridge::refresh_manifests();
  watch::spawn(app, backends);
  shot::spawn(app, backends);
}

Status setup(fw::App& app, platform::Backends backends, const StartBackground& start) {
  app.manage(auth::SignIn::create(auth::Options{.keychain = backends.keychain}));
  auto managed = std::make_shared<platform::Backends>(std::move(backends));
  app.manage(managed);
  auto folder = app.app_data_dir();
  if (!folder) return folder.failure();
  auto connection = db::open(*folder / db::kStoreFileName);
  if (!connection) return connection.failure();

  auto values = read_startup_values(*connection, [&app] { return signed_in(app); });
  if (!values) return values.failure();

  app.manage(std::make_shared<db::Db>(std::move(*connection)));
  register_window_states(app);
  register_popover_links(app);
  app.deep_links().on_open_urls([&app](const std::vector<std::string>& links) {
    for (const auto& link : links) handle_deep_link(app, link, std::cerr);
  });
  if (auto launched = app.deep_links().launch_urls())
    for (const auto& link : *launched) handle_deep_link(app, link, std::cerr);

  register_shell_states(app);
  register_bubble_poster(app);
  restore_size(app, values->window_size);

  start(app, *managed);

  if (auto tray = build_tray(app); !tray) return tray;

  app.listen("session-changed", [&app](const fw::Json&) { apply_session_state(app); });
  if (!values->signed_in) {
    open_welcome(app);
  } else if (!values->onboarded) {
    open_get_started(app);
  }
  (void)app.set_activation_policy(values->dock_icon ? fw::ActivationPolicy::Regular : fw::ActivationPolicy::Accessory);
  register_hotkeys(app, values->hotkey, values->show_hotkey, std::cerr);
  return {};
}

void on_exit_request(fw::App& app) { sleep::stop_running_timer_if(app, sleep::kStopOnQuit); }

}  // namespace tt::shell
