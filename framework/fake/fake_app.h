#pragma once
// In-memory App for unit tests: records every event, runs posted tasks when the test drains them.

#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "framework/app.h"
#include "framework/fake/fake_tray.h"
#include "framework/fake/fake_window.h"

namespace tt::fw::fake {

struct SentEvent {
  std::string label;  // empty when sent to every window
  std::string event;
  Json payload;
  std::string text;  // the payload as the pages receive it
};

class FakeApp : public App {
 public:
  explicit FakeApp(std::filesystem::path data_dir = {});

  void post(std::function<void()> task) override;
  Status invoke_blocking(std::function<void()> task) override;
  Result<std::filesystem::path> app_data_dir() const override;
  Status request_exit(int status) override;
  void restart() override;
  const AppInfo& info() const override;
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
  Opener& opener() override { return opener_; }
  Autostart& autostart() override { return autostart_; }
  GlobalShortcuts& shortcuts() override { return shortcuts_; }
  DeepLinks& deep_links() override { return deep_links_; }

  // Windows: the fake's own type, for scripting failures and reading state.
  std::shared_ptr<FakeWindow> fake_window(const std::string& label) const;
  // Adds a window as if the configuration had created it.
  std::shared_ptr<FakeWindow> add_window(WindowOptions options);
  // The next create_window fails with `message`.
  void fail_next_window(std::string message);
  std::shared_ptr<FakeTray> fake_tray(const std::string& id) const;
  void fail_next_tray(std::string message);
  void set_monitors(std::vector<Monitor> monitors, std::optional<std::size_t> primary = 0);
  void set_scale(double scale);  // scale of windows created from now on
  void set_cursor(Result<Position> position);
  void set_primary_button(Result<bool> pressed);
  void fail_activation_policy(std::string message);
  std::optional<ActivationPolicy> activation_policy() const;
  bool restart_requested() const;
  // Delivers events as the window system would; each returns after the handlers ran.
  void click_menu(const std::string& item_id);
  void tray_event(const std::string& id, const TrayEvent& event);
  FakeOpener& fake_opener() { return opener_; }
  FakeShortcuts& fake_shortcuts() { return shortcuts_; }
  FakeDeepLinks& fake_deep_links() { return deep_links_; }

  // Runs posted tasks in order until none is left (tasks may post more).
  void drain();
  std::vector<SentEvent> events() const;
  std::optional<int> exit_status() const;
  // From now on exit requests and blocking invokes fail, as after the loop ended.
  void end_loop();
  void set_data_dir_error(std::string message);

 private:
  Status send_to_pages(const std::string* label, const std::string& event, const JsonText& payload) override;

  mutable std::mutex mutex_;
  std::filesystem::path data_dir_;
  std::optional<std::string> data_dir_error_;
  std::vector<SentEvent> events_;
  std::deque<std::function<void()>> tasks_;
  std::optional<int> exit_status_;
  bool loop_ended_ = false;
  bool restart_requested_ = false;
  AppInfo info_{"Tovarin Time", "1.0.45", "ai.morvik.tovarin.time"};
  std::optional<ActivationPolicy> policy_;
  std::optional<std::string> policy_error_;
  std::map<std::string, std::shared_ptr<FakeWindow>> windows_;
  std::vector<std::string> window_order_;
  std::optional<std::string> next_window_error_;
  std::map<std::string, std::shared_ptr<FakeTray>> trays_;
  std::optional<std::string> next_tray_error_;
  std::vector<Monitor> monitors_;
  std::optional<std::size_t> primary_;
  double scale_ = 1;
  Result<Position> cursor_ = Position{};
  Result<bool> primary_button_ = false;
  std::vector<MenuEventHandler> menu_handlers_;
  std::vector<TrayEventHandler> tray_handlers_;
  FakeOpener opener_;
  FakeAutostart autostart_;
  FakeShortcuts shortcuts_;
  FakeDeepLinks deep_links_;
};

}  // namespace tt::fw::fake
