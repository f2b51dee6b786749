/*
 * Gives the application its desktop services through one heap object, `State`, to which the
 * methods of `AppPlugins` forward. Launch arguments are searched for links once, at construction,
 * and stay readable through `launch_urls()`. Arguments of later launches come in through
 * `open_urls()`, pass the same filter and go to the registered handlers. Construction also
 * registers this executable for the application's link schemes, and a failure there is printed
 * without stopping the start.
 */
#include "framework/gtk/plugins.h"

#include <gio/gio.h>

#include <cstdio>

#include "core/glib_support.h"
#include "framework/autostart_entry.h"
#include "framework/engine_environment.h"
#include "framework/scheme_handler.h"
#include "framework/gtk/gtk_app.h"
#include "framework/gtk/shortcuts.h"
#include "framework/gtk/tray.h"

namespace tt::fw::gtk {

namespace {

class GioOpener : public Opener {
 public:
  Status open_url(const std::string& url) override {
    g_autoptr(GError) error = nullptr;
    g_autoptr(GAppLaunchContext) context = g_app_launch_context_new();
    // The opened program inherits the launch context's environment, so the settings this process
    // added for its own web engine are taken out first.
    for (const auto& name : engine_settings_added()) g_app_launch_context_unsetenv(context, name.c_str());
    if (g_app_info_launch_default_for_uri(url.c_str(), context, &error)) return {};
    return fail(error, "no handler");
  }

  Status open_path(const std::filesystem::path& path) override {
    g_autoptr(GError) error = nullptr;
    g_autofree char* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
    if (!uri) return fail(error, "not an absolute path");
    return open_url(uri);
  }

  // Opens the folder that holds the file, without selecting the file: `/home/u/a.txt` opens
  // `/home/u`.
  Status reveal(const std::filesystem::path& path) override { return open_path(path.parent_path()); }
};

// Links of the application's scheme: those in the launch arguments, then those of second launches.
class LinkInbox : public DeepLinks {
 public:
  LinkInbox(std::vector<std::string> schemes, const std::vector<std::string>& args) : schemes_(std::move(schemes)) {
    launch_ = links_in(args);
  }

  Result<std::vector<std::string>> launch_urls() const override { return launch_; }

  // Handlers add up, and a late one is not called for earlier links.
  void on_open_urls(std::function<void(const std::vector<std::string>&)> handler) override {
    handlers_.push_back(std::move(handler));
  }

  void deliver(const std::vector<std::string>& args) {
    auto links = links_in(args);
    if (links.empty()) return;
    // Loops over a copy, so a handler may register another one without invalidating the iteration;
    // the newcomer first hears of the next delivery.
    for (auto& handler : std::vector(handlers_)) handler(links);
  }

 private:
  std::vector<std::string> links_in(const std::vector<std::string>& args) const {
    std::vector<std::string> links;
    // The colon is part of the comparison and case is ignored. With scheme `foo`, four characters
    // are compared: `FOO:bar` matches, `foobar:x` does not.
    for (const auto& arg : args)
      for (const auto& scheme : schemes_)
        if (arg.size() > scheme.size() && g_ascii_strncasecmp(arg.c_str(), (scheme + ":").c_str(), scheme.size() + 1) == 0)
          links.push_back(arg);
    return links;
  }

  std::vector<std::string> schemes_;
  std::vector<std::string> launch_;
  std::vector<std::function<void(const std::vector<std::string>&)>> handlers_;
};

// When the link cannot be read, the bare program name is the fallback.
std::filesystem::path own_executable() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path("tovarin-time") : path;
}

}  // namespace

// The constructor's braced list fills these members by position, so both must keep the same order.
struct AppPlugins::State {
  GtkApp& app;
  GioOpener opener;
  XdgAutostart autostart;
  LinkInbox links;
  X11Shortcuts shortcuts;
  TrayHost trays;
};

AppPlugins::AppPlugins(GtkApp& app, const std::vector<std::string>& args)
    : state_(new State{app,
                       {},
                       XdgAutostart(app.context().info.identifier, app.context().info.name, own_executable()),
                       LinkInbox(app.context().deep_link_schemes, args),
                       X11Shortcuts(app),
                       TrayHost(app)}) {
  // Links of the application's schemes open in this executable, as start at login does.
  if (auto registered = register_scheme_handler(app.context().info.identifier, app.context().info.name,
                                                own_executable(), app.context().deep_link_schemes);
      !registered)
    std::fprintf(stderr, "could not register the link handler: %s\n", registered.error().c_str());
}

// Defined here because `unique_ptr` needs the complete `State` to delete it.
AppPlugins::~AppPlugins() = default;

Opener& AppPlugins::opener() { return state_->opener; }
Autostart& AppPlugins::autostart() { return state_->autostart; }
GlobalShortcuts& AppPlugins::shortcuts() { return state_->shortcuts; }
DeepLinks& AppPlugins::deep_links() { return state_->links; }

Result<std::shared_ptr<Menu>> AppPlugins::create_menu(const std::vector<MenuItemSpec>& items) {
  return state_->trays.create_menu(items);
}

Result<std::shared_ptr<TrayIcon>> AppPlugins::create_tray(const TrayOptions& options) {
  return state_->trays.create_tray(options);
}

void AppPlugins::open_urls(const std::vector<std::string>& urls) { state_->links.deliver(urls); }

void AppPlugins::before_exit() { state_->shortcuts.release_all(); }

}  // namespace tt::fw::gtk
