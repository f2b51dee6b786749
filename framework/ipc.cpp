#include "framework/ipc.h"

#include <atomic>

namespace tt::fw {

struct Resolver::Shared {
  Sink sink;
  std::atomic<bool> answered{false};
};

Resolver::Resolver(Sink sink) : shared_(std::make_shared<Shared>()) { shared_->sink = std::move(sink); }

void Resolver::resolve(const JsonText& value) const {
  if (!shared_->answered.exchange(true)) shared_->sink(true, value);
}

void Resolver::reject(const std::string& message) const {
  if (!shared_->answered.exchange(true)) shared_->sink(false, JsonText(message));
}

bool Resolver::answered() const { return shared_->answered.load(); }

std::string command_not_found(const std::string& command) { return "Command " + command + " not found."; }

}  // namespace tt::fw
