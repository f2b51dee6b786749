#pragma once
// The application handle every module receives: managed state, events, the main loop and paths.
// framework/gtk implements it over GTK and WebKitGTK; framework/fake is the in-memory double for tests.

#include <any>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "framework/extensions.h"
#include "framework/geometry.h"
#include "framework/ipc.h"
#include "framework/json_text.h"
#include "framework/plugins.h"
#include "framework/tray.h"
#include "framework/window.h"
#include "core/result.h"

namespace tt::fw {

// Managed state: one object per type, registered once, alive until the process ends.
class StateRegistry {
 public:
  // Registers `object` under its type; a second registration of the same type is refused.
  template <typename T>
  bool manage(std::shared_ptr<T> object) {
    std::lock_guard lock(mutex_);
    return objects_.emplace(std::type_index(typeid(T)), std::move(object)).second;
  }

  // The registered object of type T, or null when none is registered (yet).
  template <typename T>
  std::shared_ptr<T> state() const {
    std::lock_guard lock(mutex_);
    auto it = objects_.find(std::type_index(typeid(T)));
    if (it == objects_.end()) return nullptr;
    return std::any_cast<std::shared_ptr<T>>(it->second);
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::any> objects_;
};

using ListenerId = std::uint64_t;

// The identity values of the application configuration.
struct AppInfo {
  std::string name;
  std::string version;
  std::string identifier;
};

// Regular: the windows show in the taskbar; accessory: the application lives in the tray only.
enum class ActivationPolicy { Regular, Accessory };

class App {
 public:
  virtual ~App() = default;

  StateRegistry& states() { return states_; }
  template <typename T>
  bool manage(std::shared_ptr<T> object) { return states_.manage(std::move(object)); }
  template <typename T>
  std::shared_ptr<T> state() const { return states_.state<T>(); }

  // Events to every window's page and every native listener; callable from any thread. The pages
  // receive the payload's text as it was written.
  Status emit(const std::string& event, const JsonText& payload) { return send(nullptr, event, payload); }
  // Events to the page of one window (and native listeners); callable from any thread.
  Status emit_to(const std::string& label, const std::string& event, const JsonText& payload) {
    return send(&label, event, payload);
  }
  // Native listener, called on the main loop with the event's payload.
  ListenerId listen(const std::string& event, std::function<void(const Json&)> handler) {
    std::lock_guard lock(listeners_mutex_);
    listeners_[next_listener_] = {event, std::move(handler)};
    return next_listener_++;
  }
  void unlisten(ListenerId id) {
    std::lock_guard lock(listeners_mutex_);
    listeners_.erase(id);
  }

  // Runs `task` on the main loop, after every task posted before it; callable from any thread.
  virtual void post(std::function<void()> task) = 0;
  // Runs `task` on the main loop and waits for it; fails once the loop has ended.
  virtual Status invoke_blocking(std::function<void()> task) = 0;

  // The application-data folder ($HOME/.local/share/ + identifier); not created here.
  virtual Result<std::filesystem::path> app_data_dir() const = 0;

  // Asks the event loop to exit with `status` (the exit request handlers run first); fails once
  // the loop has ended, when the request can no longer reach it.
  virtual Status request_exit(int status) = 0;
  // Starts the executable again with the same arguments and ends this process (the real App does not return).
  virtual void restart() = 0;

  virtual const AppInfo& info() const = 0;
  virtual Status set_activation_policy(ActivationPolicy policy) = 0;

  // Windows by label. Main loop only.
  virtual std::shared_ptr<Window> window(const std::string& label) const = 0;
  virtual std::vector<std::shared_ptr<Window>> windows() const = 0;
  // Creates a window showing `options.page`; fails when the label is taken or the window system refuses.
  virtual Result<std::shared_ptr<Window>> create_window(const WindowOptions& options) = 0;

  // Monitors in the window system's order, and the primary one.
  virtual std::vector<Monitor> monitors() const = 0;
  virtual std::optional<Monitor> primary_monitor() const = 0;
  // The pointer's screen point (physical) and whether the primary button is held; any thread.
  virtual Result<Position> cursor_position() const = 0;
  virtual Result<bool> primary_button_pressed() const = 0;

  // Menus and the tray. Handlers run on the main loop.
  virtual Result<std::shared_ptr<Menu>> create_menu(const std::vector<MenuItemSpec>& items) = 0;
  virtual Result<std::shared_ptr<TrayIcon>> create_tray(const TrayOptions& options) = 0;
  virtual std::shared_ptr<TrayIcon> tray(const std::string& id) const = 0;
  virtual void on_menu_event(MenuEventHandler handler) = 0;
  virtual void on_tray_event(TrayEventHandler handler) = 0;

  // Plugins.
  virtual Opener& opener() = 0;
  virtual Autostart& autostart() = 0;
  virtual GlobalShortcuts& shortcuts() = 0;
  virtual DeepLinks& deep_links() = 0;
  // Self-update and crash reports; the page's operations are refused while none is installed.
  void set_updater(std::shared_ptr<Updater> updater) {
    std::lock_guard lock(extensions_mutex_);
    updater_ = std::move(updater);
  }
  void set_crash_reporter(std::shared_ptr<CrashReporter> reporter) {
    std::lock_guard lock(extensions_mutex_);
    crash_reporter_ = std::move(reporter);
  }
  std::shared_ptr<Updater> updater() const {
    std::lock_guard lock(extensions_mutex_);
    return updater_;
  }
  std::shared_ptr<CrashReporter> crash_reporter() const {
    std::lock_guard lock(extensions_mutex_);
    return crash_reporter_;
  }

 protected:
  // Hands the event to the pages of every window, or of the window `label` only; any thread. The
  // backend delivers it on the main loop, before the native listeners hear it.
  virtual Status send_to_pages(const std::string* label, const std::string& event, const JsonText& payload) = 0;

 private:
  // The pages first, then the event's native listeners in a task of their own on the main loop.
  Status send(const std::string* label, const std::string& event, const JsonText& payload) {
    if (auto sent = send_to_pages(label, event, payload); !sent) return sent;
    std::vector<std::function<void(const Json&)>> heard;
    {
      std::lock_guard lock(listeners_mutex_);
      for (auto& [id, listener] : listeners_)
        if (listener.first == event) heard.push_back(listener.second);
    }
    if (!heard.empty())
      post([heard = std::move(heard), value = payload.value()] {
        for (auto& handler : heard) handler(value);
      });
    return {};
  }

  StateRegistry states_;
  mutable std::mutex listeners_mutex_;
  std::map<ListenerId, std::pair<std::string, std::function<void(const Json&)>>> listeners_;
  ListenerId next_listener_ = 1;
  mutable std::mutex extensions_mutex_;
  std::shared_ptr<Updater> updater_;
  std::shared_ptr<CrashReporter> crash_reporter_;
};

}  // namespace tt::fw
