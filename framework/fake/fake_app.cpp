#include "framework/fake/fake_app.h"

namespace tt::fw::fake {

FakeApp::FakeApp(std::filesystem::path data_dir) : data_dir_(std::move(data_dir)) {}

Status FakeApp::send_to_pages(const std::string* label, const std::string& event, const JsonText& payload) {
  std::lock_guard lock(mutex_);
  events_.push_back({label ? *label : "", event, payload.value(), payload.text()});
  return {};
}

void FakeApp::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
}

Status FakeApp::invoke_blocking(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (loop_ended_) return fail("The event loop has ended.");
  }
  task();
  return {};
}

Result<std::filesystem::path> FakeApp::app_data_dir() const {
  std::lock_guard lock(mutex_);
  if (data_dir_error_) return fail(*data_dir_error_);
  return data_dir_;
}

void FakeApp::end_loop() {
  std::lock_guard lock(mutex_);
  loop_ended_ = true;
}

Status FakeApp::request_exit(int status) {
  std::lock_guard lock(mutex_);
  if (loop_ended_) return fail("The event loop has ended.");
  exit_status_ = status;
  return {};
}

void FakeApp::drain() {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

std::vector<SentEvent> FakeApp::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::optional<int> FakeApp::exit_status() const {
  std::lock_guard lock(mutex_);
  return exit_status_;
}

void FakeApp::set_data_dir_error(std::string message) {
  std::lock_guard lock(mutex_);
  data_dir_error_ = std::move(message);
}

void FakeApp::restart() {
  std::lock_guard lock(mutex_);
  restart_requested_ = true;
}

bool FakeApp::restart_requested() const {
  std::lock_guard lock(mutex_);
  return restart_requested_;
}

const AppInfo& FakeApp::info() const { return info_; }

Status FakeApp::set_activation_policy(ActivationPolicy policy) {
  std::lock_guard lock(mutex_);
  if (policy_error_) return fail(*policy_error_);
  policy_ = policy;
  return {};
}

void FakeApp::fail_activation_policy(std::string message) {
  std::lock_guard lock(mutex_);
  policy_error_ = std::move(message);
}

std::optional<ActivationPolicy> FakeApp::activation_policy() const {
  std::lock_guard lock(mutex_);
  return policy_;
}

std::shared_ptr<FakeWindow> FakeApp::fake_window(const std::string& label) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end() || it->second->closed()) return nullptr;
  return it->second;
}

std::shared_ptr<Window> FakeApp::window(const std::string& label) const { return fake_window(label); }

std::vector<std::shared_ptr<Window>> FakeApp::windows() const {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<Window>> open;
  for (const auto& label : window_order_) {
    auto it = windows_.find(label);
    if (it != windows_.end() && !it->second->closed()) open.push_back(it->second);
  }
  return open;
}

std::shared_ptr<FakeWindow> FakeApp::add_window(WindowOptions options) {
  std::lock_guard lock(mutex_);
  auto window = std::make_shared<FakeWindow>(options, scale_);
  std::erase(window_order_, options.label);
  window_order_.push_back(options.label);
  windows_[options.label] = window;
  return window;
}

Result<std::shared_ptr<Window>> FakeApp::create_window(const WindowOptions& options) {
  {
    std::lock_guard lock(mutex_);
    if (next_window_error_) {
      std::string message = std::move(*next_window_error_);
      next_window_error_.reset();
      return fail(message);
    }
    auto it = windows_.find(options.label);
    if (it != windows_.end() && !it->second->closed())
      return fail("a window with the label " + options.label + " already exists");
  }
  return std::shared_ptr<Window>(add_window(options));
}

void FakeApp::fail_next_window(std::string message) {
  std::lock_guard lock(mutex_);
  next_window_error_ = std::move(message);
}

std::vector<Monitor> FakeApp::monitors() const {
  std::lock_guard lock(mutex_);
  return monitors_;
}

std::optional<Monitor> FakeApp::primary_monitor() const {
  std::lock_guard lock(mutex_);
  if (!primary_ || *primary_ >= monitors_.size()) return std::nullopt;
  return monitors_[*primary_];
}

void FakeApp::set_monitors(std::vector<Monitor> monitors, std::optional<std::size_t> primary) {
  std::lock_guard lock(mutex_);
  monitors_ = std::move(monitors);
  primary_ = primary;
}

void FakeApp::set_scale(double scale) {
  std::lock_guard lock(mutex_);
  scale_ = scale;
}

Result<Position> FakeApp::cursor_position() const {
  std::lock_guard lock(mutex_);
  return cursor_;
}

void FakeApp::set_cursor(Result<Position> position) {
  std::lock_guard lock(mutex_);
  cursor_ = std::move(position);
}

Result<bool> FakeApp::primary_button_pressed() const {
  std::lock_guard lock(mutex_);
  return primary_button_;
}

void FakeApp::set_primary_button(Result<bool> pressed) {
  std::lock_guard lock(mutex_);
  primary_button_ = std::move(pressed);
}

Result<std::shared_ptr<Menu>> FakeApp::create_menu(const std::vector<MenuItemSpec>& items) {
  return std::shared_ptr<Menu>(std::make_shared<FakeMenu>(items));
}

Result<std::shared_ptr<TrayIcon>> FakeApp::create_tray(const TrayOptions& options) {
  std::lock_guard lock(mutex_);
  if (next_tray_error_) {
    std::string message = std::move(*next_tray_error_);
    next_tray_error_.reset();
    return fail(message);
  }
  if (trays_.count(options.id)) return fail("a tray icon with the id " + options.id + " already exists");
  auto tray = std::make_shared<FakeTray>(options);
  trays_[options.id] = tray;
  return std::shared_ptr<TrayIcon>(tray);
}

void FakeApp::fail_next_tray(std::string message) {
  std::lock_guard lock(mutex_);
  next_tray_error_ = std::move(message);
}

std::shared_ptr<FakeTray> FakeApp::fake_tray(const std::string& id) const {
  std::lock_guard lock(mutex_);
  auto it = trays_.find(id);
  return it == trays_.end() ? nullptr : it->second;
}

std::shared_ptr<TrayIcon> FakeApp::tray(const std::string& id) const { return fake_tray(id); }

void FakeApp::on_menu_event(MenuEventHandler handler) {
  std::lock_guard lock(mutex_);
  menu_handlers_.push_back(std::move(handler));
}

void FakeApp::on_tray_event(TrayEventHandler handler) {
  std::lock_guard lock(mutex_);
  tray_handlers_.push_back(std::move(handler));
}

void FakeApp::click_menu(const std::string& item_id) {
  std::vector<MenuEventHandler> handlers;
  {
    std::lock_guard lock(mutex_);
    handlers = menu_handlers_;
  }
  for (auto& handler : handlers) handler(item_id);
}

void FakeApp::tray_event(const std::string& id, const TrayEvent& event) {
  auto icon = fake_tray(id);
  if (!icon) return;
  std::vector<TrayEventHandler> handlers;
  {
    std::lock_guard lock(mutex_);
    handlers = tray_handlers_;
  }
  for (auto& handler : handlers) handler(*icon, event);
}

}  // namespace tt::fw::fake
