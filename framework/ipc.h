#pragma once
// Named commands from a page: one call, one JSON object of arguments, answered exactly once.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/json_text.h"

namespace tt::fw {

// Answers one call, from any thread. The first answer wins; later ones are ignored. The page
// receives the answer's text as it was written.
class Resolver {
 public:
  using Sink = std::function<void(bool ok, const JsonText& payload)>;
  explicit Resolver(Sink sink);

  void resolve(const JsonText& value) const;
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

// One message from a page's bridge, {"id": N, "cmd": name, "args": object}, read strictly. A message
// that cannot be read but whose id can still be found gets `error`, the text it is rejected with.
struct PageCall {
  std::uint64_t id = 0;
  std::string command;
  Json args;
  std::string error;
};
// Nothing when no id can be found: such a message has no one to answer.
std::optional<PageCall> read_page_call(std::string_view text);

}  // namespace tt::fw
