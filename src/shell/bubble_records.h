#pragma once
// The records of notification bubbles as the pages send and receive them: `Bubble` with its
// `Action`s, and `Goto`, the settings window's hand-over. Keys are camelCase, in a fixed order.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.h"

namespace tt::shell {

struct Action {
  std::string id;
  std::string label;
  bool primary = false;
  std::optional<std::string> target;
};

struct Bubble {
  std::string id;
  std::string kind;
  std::string title;
  std::string body;
  std::vector<Action> actions;
  std::optional<std::uint64_t> fade_ms;
};

struct Goto {
  std::string tab;
  std::optional<std::string> term;
  bool new_rule = false;
};

// Readers: unknown keys are ignored; a missing required field or a wrong type fails with a
// message naming the field.
Result<Bubble> read_bubble(const nlohmann::json& value);

// Writers: keys in the records' order.
nlohmann::ordered_json to_json(const Action& action);
nlohmann::ordered_json to_json(const Bubble& bubble);
nlohmann::ordered_json to_json(const Goto& go_to);

}  // namespace tt::shell
