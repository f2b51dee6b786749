#pragma once
// The application handle every module receives: managed state, events, the main loop and paths.
// framework/gtk implements it over GTK and WebKitGTK; framework/fake is the in-memory double for tests.

#include <nlohmann/json.hpp>

#include <any>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "src/result.h"

namespace tt::fw {

using Json = nlohmann::json;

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

class App {
 public:
  virtual ~App() = default;

  StateRegistry& states() { return states_; }
  template <typename T>
  bool manage(std::shared_ptr<T> object) { return states_.manage(std::move(object)); }
  template <typename T>
  std::shared_ptr<T> state() const { return states_.state<T>(); }

  // Events to every window's page and every native listener; callable from any thread.
  virtual Status emit(const std::string& event, const Json& payload) = 0;
  // Events to the page of one window (and native listeners); callable from any thread.
  virtual Status emit_to(const std::string& label, const std::string& event, const Json& payload) = 0;
  // Native listener, called on the main loop with the event's payload.
  virtual ListenerId listen(const std::string& event, std::function<void(const Json&)> handler) = 0;
  virtual void unlisten(ListenerId id) = 0;

  // Runs `task` on the main loop, after every task posted before it; callable from any thread.
  virtual void post(std::function<void()> task) = 0;
  // Runs `task` on the main loop and waits for it; fails once the loop has ended.
  virtual Status invoke_blocking(std::function<void()> task) = 0;

  // The application-data folder ($HOME/.local/share/ + identifier); not created here.
  virtual Result<std::filesystem::path> app_data_dir() const = 0;

  // Asks the event loop to exit with `status` (the exit request handlers run first).
  virtual void request_exit(int status) = 0;

 private:
  StateRegistry states_;
};

}  // namespace tt::fw
