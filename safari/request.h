#pragma once
// The parts of a request that the handler uses, read in one strict pass without building the
// rest: the first input item's message, with its text members, and its "tabs" as written. A
// request of millions of items so costs little more than its own text.

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace tt::safari {

struct Request {
  // The message's members other than "tabs": texts as given, any other value as null. Null when
  // the request carries no message (no input item, a first item without user info, an entry
  // that is no dictionary).
  nlohmann::json message;
  // The message's "tabs" as written in the request, when it is an array of dictionaries only.
  std::optional<std::string_view> tabs;
};

// Nothing when the text is not one strict JSON value. The request views `text`, which must outlive it.
std::optional<Request> read_request(std::string_view text);

}  // namespace tt::safari
