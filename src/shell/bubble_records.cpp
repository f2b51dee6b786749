/*
 * Converts between JSON and the bubble records, in both directions. Reading runs field by field: a
 * lookup, a type-checking reader, then an optional that receives the value. The first fault ends
 * the read and travels up with its field name in front. Writing lists the keys by hand and gives
 * null for an optional that is unset.
 */
#include "src/shell/bubble_records.h"

#include "src/commands/command_args.h"

namespace tt::shell {
namespace {

using nlohmann::json;
using commands::find_arg;
using commands::json_flag;
using commands::json_text;

Error field_error(std::string_view field, const std::string& message) {
  return fail(std::string(field) + ": " + message);
}

// Reads `field` of `object` into `out`; `required` decides whether absence (or null) fails.
template <typename T>
Status read_field(const json& object, std::string_view field, bool required, Result<T> (*read)(const json&),
                  std::optional<T>& out) {
  const json* value = find_arg(object, field);
  // A null in a required field does not count as missing here; it goes on to the reader, which
  // judges its type. For an optional field, null and absence both leave `out` unset and succeed.
  if (value == nullptr || (!required && value->is_null())) {
    if (required) return fail("missing field \"" + std::string(field) + "\"");
    return {};
  }
  auto read_value = read(*value);
  if (!read_value) return field_error(field, read_value.error());
  out = std::move(*read_value);
  return {};
}

Result<std::uint64_t> json_unsigned(const json& value) {
  // A non-negative number may be stored as signed or unsigned, so both forms are accepted. A float
  // is refused even when whole: 3.0 gives "found the number 3.0".
  if (!value.is_number_unsigned() && !(value.is_number_integer() && value.get<std::int64_t>() >= 0))
    return fail("expected an unsigned integer, found " +
                std::string(value.is_number() ? "the number " + value.dump() : value.type_name()));
  return value.get<std::uint64_t>();
}

// Returns from the enclosing function on failure, so it only fits functions whose result can be
// built from a failure. Fields are therefore checked in the order written, and the first fault is
// the one reported.
#define TT_READ(object, field, required, reader, out)                   \
  if (auto status = read_field(object, field, required, reader, out); !status) \
    return status.failure()

Result<Action> read_action(const json& value) {
  if (!value.is_object()) return fail("expected an action object");
  std::optional<std::string> id, label, target;
  std::optional<bool> primary;
  TT_READ(value, "id", true, json_text, id);
  TT_READ(value, "label", true, json_text, label);
  TT_READ(value, "primary", false, json_flag, primary);
  TT_READ(value, "target", false, json_text, target);
  // Dereferencing `id` and `label` relies on the required reads above having returned already if
  // either was absent.
  return Action{std::move(*id), std::move(*label), primary.value_or(false), std::move(target)};
}

}  // namespace

Result<Bubble> read_bubble(const json& value) {
  if (!value.is_object()) return fail("expected a bubble object");
  std::optional<std::string> id, kind, title, body;
  std::optional<std::uint64_t> fade_ms;
  TT_READ(value, "id", false, json_text, id);
  TT_READ(value, "kind", true, json_text, kind);
  TT_READ(value, "title", true, json_text, title);
  TT_READ(value, "body", true, json_text, body);
  std::vector<Action> actions;
  // An absent or null list means no actions, but one bad action fails the whole bubble, for
  // example with: actions: missing field "label".
  if (const json* list = find_arg(value, "actions"); list != nullptr && !list->is_null()) {
    if (!list->is_array()) return fail("actions: expected an array");
    for (const json& item : *list) {
      auto action = read_action(item);
      if (!action) return fail("actions: " + action.error());
      actions.push_back(std::move(*action));
    }
  }
  TT_READ(value, "fadeMs", false, json_unsigned, fade_ms);
  return Bubble{id.value_or(""), std::move(*kind), std::move(*title), std::move(*body), std::move(actions),
                fade_ms};
}

#undef TT_READ

nlohmann::ordered_json to_json(const Action& action) {
  // Wrapping the target in ordered_json gives both branches of the conditional one type, since a
  // string and nullptr have none in common.
  return {{"id", action.id},
          {"label", action.label},
          {"primary", action.primary},
          {"target", action.target ? nlohmann::ordered_json(*action.target) : nullptr}};
}

nlohmann::ordered_json to_json(const Bubble& bubble) {
  auto actions = nlohmann::ordered_json::array();
  for (const auto& action : bubble.actions) actions.push_back(to_json(action));
  return {{"id", bubble.id},
          {"kind", bubble.kind},
          {"title", bubble.title},
          {"body", bubble.body},
          {"actions", std::move(actions)},
          {"fadeMs", bubble.fade_ms ? nlohmann::ordered_json(*bubble.fade_ms) : nullptr}};
}

nlohmann::ordered_json to_json(const Goto& go_to) {
  return {{"tab", go_to.tab},
          {"term", go_to.term ? nlohmann::ordered_json(*go_to.term) : nullptr},
          {"newRule", go_to.new_rule}};
}

}  // namespace tt::shell
