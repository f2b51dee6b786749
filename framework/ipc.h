#pragma once
// Named commands from a page: one call, one JSON object of arguments, answered exactly once.

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

namespace tt::fw {

using Json = nlohmann::json;

// Answers one call, from any thread. The first answer wins; later ones are ignored.
class Resolver {
 public:
  using Sink = std::function<void(bool ok, const Json& payload)>;
  explicit Resolver(Sink sink);

  void resolve(const Json& value) const;
  void reject(const std::string& message) const;
  bool answered() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

struct Invoke {
  std::string command;
  Json args;           // always an object
  std::string window;  // label of the sending window
  Resolver resolver;
};

// Returns false for a name it does not know; the framework then rejects the call.
using CommandHandler = std::function<bool(Invoke& call)>;

// The rejection text for a command no handler knows.
std::string command_not_found(const std::string& command);

}  // namespace tt::fw
