#pragma once
// The App over GTK 3 and WebKitGTK 4.1: one main loop, windows with one web view each, the app's
// own page scheme and the local-file scheme, the page bridge, tray and plugins.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <optional>
#include <thread>
#include <type_traits>

#include "framework/app.h"
#include "framework/config.h"
#include "framework/gtk/page_channel.h"

namespace tt::fw::gtk {

class WebWindow;
class AppPlugins;

inline constexpr const char* kLocalFileScheme = "asset";
inline constexpr const char* kLoopEnded = "The event loop has ended.";

struct Handlers {
  std::function<bool(App&, Invoke&)> commands;
  std::function<void(App&, Window&, WindowEvent&)> window_events;
  std::function<void(App&)> exit_requested;
};

class GtkApp : public App {
 public:
  GtkApp(Context context, bool automation, std::vector<std::string> args, Handlers handlers);
  ~GtkApp() override;

  void post(std::function<void()> task) override;
  Status invoke_blocking(std::function<void()> task) override;
  Result<std::filesystem::path> app_data_dir() const override;
  Status request_exit(int status) override;
  void restart() override;
  const AppInfo& info() const override { return context_.info; }
  Status set_activation_policy(ActivationPolicy policy) override;
  std::shared_ptr<Window> window(const std::string& label) const override;
  std::vector<std::shared_ptr<Window>> windows() const override;
  Result<std::shared_ptr<Window>> create_window(const WindowOptions& options) override;
  std::vector<Monitor> monitors() const override;
  std::optional<Monitor> primary_monitor() const override;
  Result<Position> cursor_position() const override;
  Result<bool> primary_button_pressed() const override;
  Result<std::shared_ptr<Menu>> create_menu(const std::vector<MenuItemSpec>& items) override;
  Result<std::shared_ptr<TrayIcon>> create_tray(const TrayOptions& options) override;
  std::shared_ptr<TrayIcon> tray(const std::string& id) const override;
  void on_menu_event(MenuEventHandler handler) override;
  void on_tray_event(TrayEventHandler handler) override;
  Opener& opener() override;
  Autostart& autostart() override;
  GlobalShortcuts& shortcuts() override;
  DeepLinks& deep_links() override;

  // Framework internals, main loop only.
  const Context& context() const { return context_; }
  bool automation() const { return automation_; }
  bool on_main_thread() const { return std::this_thread::get_id() == main_thread_; }
  // Runs `work` on the main loop and answers its value; GDK and GTK calls from other threads go
  // through here. `ended` is answered once the loop no longer runs tasks.
  template <typename F, typename R = std::invoke_result_t<F&>>
  R on_main(F&& work, R ended) const {
    if (on_main_thread()) return work();
    std::optional<R> result;
    auto status = const_cast<GtkApp*>(this)->invoke_blocking([&] { result.emplace(work()); });
    return status && result ? std::move(*result) : std::move(ended);
  }
  WebKitWebContext* web_context() const { return web_context_; }
  // The view new views share their web process with.
  WebKitWebView* related_view() const;
  void window_event(WebWindow& window, WindowEvent& event);
  void window_destroyed(WebWindow& window);
  void page_message(WebWindow& window, std::string_view text, std::uint64_t held_reply);
  // A page's close request: the window-event handler may prevent it, else the window closes.
  void request_close(WebWindow& window);
  // Runs the main loop until the exit request; answers the exit status.
  int run_loop();
  // Menu and tray events from the tray module.
  void menu_event(const std::string& item_id);
  void tray_event(TrayIcon& tray, const TrayEvent& event);
  // Links arriving while the application runs (second launches).
  void open_urls(const std::vector<std::string>& urls);
  void theme_changed(Theme theme);
  // With TT_LOAD_REPORT_FD set (the start-up benchmark), writes each loaded window's label there.
  void page_loaded(WebWindow& window);

 private:
  void drain();
  Status send_to_pages(const std::string* label, const std::string& event, const JsonText& payload) override;
  void serve_app_asset(WebKitURISchemeRequest* request);
  void serve_local_file(WebKitURISchemeRequest* request);
  static void on_app_scheme(WebKitURISchemeRequest* request, gpointer self);
  static void on_local_file_scheme(WebKitURISchemeRequest* request, gpointer self);
  static void on_automation_started(WebKitWebContext* context, WebKitAutomationSession* session, gpointer self);
  static void on_automation_ended(gpointer self, GObject* session);

  Context context_;
  bool automation_;
  std::vector<std::string> args_;
  // The executable's path at start: after an update replaced the folder, the new one is there.
  std::filesystem::path executable_;
  Handlers handlers_;
  std::thread::id main_thread_;
  WebKitWebContext* web_context_ = nullptr;
  WebKitAutomationSession* automation_session_ = nullptr;  // watched, not held: the engine ends it
  std::string page_policy_;
  int load_report_fd_ = -1;

  mutable std::mutex tasks_mutex_;
  std::deque<std::function<void()>> tasks_;
  bool drain_scheduled_ = false;
  bool loop_ended_ = false;

  mutable std::mutex windows_mutex_;
  std::map<std::string, std::shared_ptr<WebWindow>> windows_;
  std::vector<std::string> window_order_;


  std::optional<int> exit_status_;
  std::unique_ptr<AppPlugins> plugins_;
  std::vector<MenuEventHandler> menu_handlers_;
  std::vector<TrayEventHandler> tray_handlers_;
  std::map<std::string, std::shared_ptr<TrayIcon>> trays_;
};

}  // namespace tt::fw::gtk
