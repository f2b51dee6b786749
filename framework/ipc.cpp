/*
 * Reads a page's bridge message into a PageCall and carries the answer back through a Resolver,
 * whose copies share one sink and one answered flag. A message that fails strict parsing can still
 * be rejected by the id at its head. Callers must check error before using command or args.
 */
#include "framework/ipc.h"

#include <atomic>
#include <charconv>

#include "core/strict_json.h"

namespace tt::fw {

struct Resolver::Shared {
  Sink sink;
  std::atomic<bool> answered{false};
};

Resolver::Resolver(Sink sink) : shared_(std::make_shared<Shared>()) { shared_->sink = std::move(sink); }

void Resolver::resolve(const JsonText& value) const {
  // exchange sets the flag and returns its old value in one step, so when two threads race only
  // one reaches the sink. The flag is set first, so answered() may be true while the sink still
  // runs.
  if (!shared_->answered.exchange(true)) shared_->sink(true, value);
}

void Resolver::reject(const std::string& message) const {
  if (!shared_->answered.exchange(true)) shared_->sink(false, JsonText(message));
}

bool Resolver::answered() const { return shared_->answered.load(); }

std::string command_not_found(const std::string& command) { return "Command " + command + " not found."; }

namespace {

// The bridge writes the id first: {"id":N,...}. Read from the text itself when the whole message
// cannot be parsed, so that the call is still answered.
std::optional<std::uint64_t> leading_id(std::string_view text) {
  constexpr std::string_view kStart = "{\"id\":";
  if (!text.starts_with(kStart)) return std::nullopt;
  text.remove_prefix(kStart.size());
  std::uint64_t id = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  // The number must be followed by a comma or brace: {"id":12, gives 12, while {"id":1.5 or a text
  // ending after the digits gives nothing, as the id may be incomplete.
  if (error != std::errc() || end == text.data() || end == text.data() + text.size() || (*end != ',' && *end != '}'))
    return std::nullopt;
  return id;
}

}  // namespace

std::optional<PageCall> read_page_call(std::string_view text) {
  auto message = read_strict_json(text);
  if (!message) {
    auto id = leading_id(text);
    if (!id) return std::nullopt;
    return PageCall{*id, {}, {}, message.error()};
  }
  if (!message->is_object()) return std::nullopt;
  auto id = message->find("id");
  // An id of -1 or 1.0 is not an unsigned integer, so it counts as no id.
  if (id == message->end() || !id->is_number_unsigned()) return std::nullopt;
  PageCall call{id->get<std::uint64_t>(), {}, Json::object(), {}};
  auto command = message->find("cmd");
  if (command == message->end() || !command->is_string()) {
    call.error = "The command name must be a text.";
    return call;
  }
  call.command = command->get<std::string>();
  // Missing args leave the empty object set above; an explicit null replaces it and is rejected
  // below.
  if (auto args = message->find("args"); args != message->end()) call.args = std::move(*args);
  if (!call.args.is_object()) call.error = "The arguments of " + call.command + " must be a JSON object.";
  return call;
}

}  // namespace tt::fw
