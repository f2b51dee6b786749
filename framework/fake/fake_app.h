#pragma once
// In-memory App for unit tests: records every event, runs posted tasks when the test drains them.

#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "framework/app.h"

namespace tt::fw::fake {

struct SentEvent {
  std::string label;  // empty when sent to every window
  std::string event;
  Json payload;
};

class FakeApp : public App {
 public:
  explicit FakeApp(std::filesystem::path data_dir = {});

  Status emit(const std::string& event, const Json& payload) override;
  Status emit_to(const std::string& label, const std::string& event, const Json& payload) override;
  ListenerId listen(const std::string& event, std::function<void(const Json&)> handler) override;
  void unlisten(ListenerId id) override;
  void post(std::function<void()> task) override;
  Status invoke_blocking(std::function<void()> task) override;
  Result<std::filesystem::path> app_data_dir() const override;
  void request_exit(int status) override;

  // Runs posted tasks in order until none is left (tasks may post more).
  void drain();
  std::vector<SentEvent> events() const;
  std::optional<int> exit_status() const;
  void set_data_dir_error(std::string message);

 private:
  mutable std::mutex mutex_;
  std::filesystem::path data_dir_;
  std::optional<std::string> data_dir_error_;
  std::vector<SentEvent> events_;
  std::deque<std::function<void()>> tasks_;
  std::map<ListenerId, std::pair<std::string, std::function<void(const Json&)>>> listeners_;
  ListenerId next_listener_ = 1;
  std::optional<int> exit_status_;
};

}  // namespace tt::fw::fake
