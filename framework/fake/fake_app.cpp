#include "framework/fake/fake_app.h"

namespace tt::fw::fake {

FakeApp::FakeApp(std::filesystem::path data_dir) : data_dir_(std::move(data_dir)) {}

Status FakeApp::emit(const std::string& event, const Json& payload) { return emit_to("", event, payload); }

Status FakeApp::emit_to(const std::string& label, const std::string& event, const Json& payload) {
  std::vector<std::function<void(const Json&)>> heard;
  {
    std::lock_guard lock(mutex_);
    events_.push_back({label, event, payload});
    for (auto& [id, listener] : listeners_)
      if (listener.first == event) heard.push_back(listener.second);
  }
  for (auto& handler : heard) post([handler, payload] { handler(payload); });
  return {};
}

ListenerId FakeApp::listen(const std::string& event, std::function<void(const Json&)> handler) {
  std::lock_guard lock(mutex_);
  listeners_[next_listener_] = {event, std::move(handler)};
  return next_listener_++;
}

void FakeApp::unlisten(ListenerId id) {
  std::lock_guard lock(mutex_);
  listeners_.erase(id);
}

void FakeApp::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
}

Status FakeApp::invoke_blocking(std::function<void()> task) {
  task();
  return {};
}

Result<std::filesystem::path> FakeApp::app_data_dir() const {
  std::lock_guard lock(mutex_);
  if (data_dir_error_) return fail(*data_dir_error_);
  return data_dir_;
}

void FakeApp::request_exit(int status) {
  std::lock_guard lock(mutex_);
  exit_status_ = status;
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

}  // namespace tt::fw::fake
