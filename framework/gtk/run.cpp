/*
 * Takes the application from launch to exit status. The single-instance claim comes first, so a
 * second launch hands over its folder and arguments and leaves before any engine or GTK set-up.
 * Then the environment, private folders and GTK are prepared, the `GtkApp` is built and its event
 * sources are connected. Windows are created before the loop starts, while the setup hook is
 * queued to run inside it.
 */
#include "framework/run.h"

#include <gio/gio.h>
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <filesystem>
#include <set>

#include "framework/engine_environment.h"
#include "framework/gtk/gtk_app.h"
#include "framework/paths.h"

namespace tt::fw {

namespace {

using gtk::GtkApp;

// An unreadable working directory, such as a deleted one, gives an empty string and does not stop
// the launch.
std::string working_directory() {
  std::error_code error;
  auto path = std::filesystem::current_path(error);
  return error ? std::string() : path.string();
}

// The store's folder and WebKit's data and cache folders are the user's alone, made so before
// WebKit creates its storage in them.
void make_private_folders(const std::string& identifier) {
  // A set, so that paths that coincide are handled once. Failures are reported per folder and the
  // start goes on.
  std::set<std::filesystem::path> folders{std::filesystem::path(g_get_user_data_dir()) / identifier,
                                          std::filesystem::path(g_get_user_cache_dir()) / identifier};
  if (auto data = app_data_dir_from_home()) folders.insert(*data);
  for (const auto& folder : folders)
    if (auto made = make_private_folder(folder); !made)
      std::fprintf(stderr, "could not make %s private: %s\n", folder.c_str(), made.error().c_str());
}

}  // namespace

int run(AppBuilder builder) {
  auto claim = claim_single_instance(single_instance_socket(builder.context.info.identifier),
                                     {working_directory(), builder.args});
  switch (claim.outcome) {
    case SingleInstanceClaim::Outcome::HandedOver:
      return 0;
    case SingleInstanceClaim::Outcome::Unanswered:
      std::fprintf(stderr, "single instance: %s; not starting a second copy\n", claim.reason.c_str());
      return 1;
    case SingleInstanceClaim::Outcome::Alone:
      std::fprintf(stderr, "single instance: %s; running without it\n", claim.reason.c_str());
      break;
    case SingleInstanceClaim::Outcome::Primary:
      break;
  }
  // Before the crash reports' thread or any other can read the environment.
  tune_web_engine();
  auto crash_reporter = builder.start_crash_reporter ? builder.start_crash_reporter() : nullptr;
  make_private_folders(builder.context.info.identifier);

  // Must come before GTK is initialised, since that opens the display. The global shortcuts depend
  // on an X11 display.
  gdk_set_allowed_backends("x11");
  // GTK gets an empty argument list, so it neither interprets nor removes the application's own
  // arguments.
  int argc = 0;
  char** argv = nullptr;
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "error while running the application: no X11 display\n");
    return 1;
  }
  g_set_prgname(builder.context.info.identifier.c_str());
  g_set_application_name(builder.context.info.name.c_str());

  // The callbacks below hold this object's address, so it has to outlive the loop.
  GtkApp app(builder.context, builder.automation, builder.args,
             {builder.commands, builder.window_events, builder.exit_requested});
  app.set_crash_reporter(std::move(crash_reporter));
  // Stops before the application goes, so no hand-over reaches it half destroyed.
  auto listener = std::move(claim.listener);
  // The callback only posts, so the second-instance hook and the link handlers run as tasks of the
  // main loop. All arguments are passed on, as `open_urls()` picks out the links itself.
  if (listener)
    listener->serve([&app, &builder](SecondLaunch launch) {
      app.post([&app, &builder, launch = std::move(launch)] {
        if (builder.second_instance) builder.second_instance(app, launch);
        app.open_urls(launch.args);
      });
    });

  // GLib calls these from the main loop and not in signal context, so ordinary code may run here.
  for (int signal : {SIGTERM, SIGINT})
    g_unix_signal_add(signal, [](gpointer self) -> gboolean {
      (void)static_cast<GtkApp*>(self)->request_exit(0);
      // Keeps the source installed, so a later signal also becomes an exit request instead of
      // killing the process.
      return G_SOURCE_CONTINUE;
    }, &app);

  GtkSettings* settings = gtk_settings_get_default();
  // The plus turns the lambda into a plain function pointer, which `G_CALLBACK` can cast.
  auto theme_changed = +[](GObject*, GParamSpec*, gpointer self) {
    gboolean dark = FALSE;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
    static_cast<GtkApp*>(self)->theme_changed(dark ? Theme::Dark : Theme::Light);
  };
  g_signal_connect(settings, "notify::gtk-theme-name", G_CALLBACK(theme_changed), &app);
  g_signal_connect(settings, "notify::gtk-application-prefer-dark-theme", G_CALLBACK(theme_changed), &app);

  // A window that fails is reported and skipped; the others are still created.
  for (const auto& options : builder.context.windows) {
    auto created = app.create_window(options);
    if (!created) std::fprintf(stderr, "could not create the window %s: %s\n", options.label.c_str(), created.error().c_str());
  }
  int status = 0;
  bool setup_failed = false;
  // Queued because `gtk_main_quit()` needs a running loop to end. The captured locals stay alive
  // until `run_loop()` returns.
  app.post([&] {
    if (!builder.setup) return;
    auto ready = builder.setup(app);
    if (ready) return;
    std::fprintf(stderr, "Failed to setup app: error encountered during setup hook: %s\n", ready.error().c_str());
    setup_failed = true;
    gtk_main_quit();
  });
  status = app.run_loop();
  // A failed setup answers 1 whatever status the loop gave.
  return setup_failed ? 1 : status;
}

}  // namespace tt::fw
