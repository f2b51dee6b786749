#pragma once
// Reading a command's arguments out of its JSON object: one reader per argument type, the injected
// arguments (application handle, shared state), and `run`, which reads every argument in order,
// stops at the first that cannot be read, and only then calls the body and turns its result into
// the answer.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/app.h"
#include "src/commands/command_names.h"
#include "core/result.h"

namespace tt::commands {

using Json = fw::Json;

// One call as the readers see it.
struct CallContext {
  fw::App& app;
  Command command;
  const Json& args;  // the call's argument object; anything else reads as an empty object
};

// The rejection texts of unreadable arguments.
std::string missing_key_text(Command command, std::string_view key);
std::string wrong_type_text(Command command, std::string_view key, std::string_view reader_message);
std::string missing_state_text(Command command, std::string_view argument);

// The JSON value under `key`, or null when the key is absent or the arguments are no object.
const Json* find_arg(const Json& args, std::string_view key);

// Value readers: the reader's own message on failure (the caller adds the key and the command).
Result<std::string> json_text(const Json& value);
Result<std::int64_t> json_integer(const Json& value);
Result<double> json_number(const Json& value);
Result<bool> json_flag(const Json& value);

namespace arg {

// Required key read by `Read`; a missing key and null are rejected.
template <typename T, Result<T> (*Read)(const Json&)>
struct Required {
  using value_type = T;
  std::string_view key;
  Result<T> read(const CallContext& call) const {
    const Json* value = find_arg(call.args, key);
    if (value == nullptr) return fail(missing_key_text(call.command, key));
    auto read = Read(*value);
    if (!read) return fail(wrong_type_text(call.command, key, read.error()));
    return read;
  }
};

// Optional key: absent and null read as none.
template <typename T, Result<T> (*Read)(const Json&)>
struct Optional {
  using value_type = std::optional<T>;
  std::string_view key;
  Result<value_type> read(const CallContext& call) const {
    const Json* value = find_arg(call.args, key);
    if (value == nullptr || value->is_null()) return value_type{};
    auto read = Read(*value);
    if (!read) return fail(wrong_type_text(call.command, key, read.error()));
    return value_type{std::move(*read)};
  }
};

using Text = Required<std::string, json_text>;
using Integer = Required<std::int64_t, json_integer>;
using Number = Required<double, json_number>;
using Flag = Required<bool, json_flag>;
using OptText = Optional<std::string, json_text>;
using OptFlag = Optional<bool, json_flag>;

// A record read by its own reader (`Result<T> Read(const Json&)`), whose messages name the field.
template <typename T, Result<T> (*Read)(const Json&)>
using Record = Required<T, Read>;

// The application handle; never fails.
struct AppHandle {
  using value_type = std::reference_wrapper<fw::App>;
  Result<value_type> read(const CallContext& call) const { return value_type{call.app}; }
};

// A registered state object of type T; `name` is how the rejection names it.
template <typename T>
struct State {
  using value_type = std::reference_wrapper<T>;
  std::string_view name;
  Result<value_type> read(const CallContext& call) const {
    auto object = call.app.state<T>();
    if (!object) return fail(missing_state_text(call.command, name));
    return value_type{*object};  // registered objects live until the process ends
  }
};

}  // namespace arg

// Answers keep the key order of the records that fix one (bubbles, blocks, goto records).
using Answer = nlohmann::ordered_json;

// A body returns a plain value, an optional, a Result of either, or a Status. Records with a fixed
// key order provide `to_json(const T&) -> ordered_json`; every other value goes through `Json`.
template <typename T>
Answer to_answer(const T& value) {
  if constexpr (std::is_same_v<T, Answer>) {
    return value;
  } else if constexpr (requires { { to_json(value) } -> std::convertible_to<Answer>; }) {
    return to_json(value);
  } else {
    return Answer(Json(value));
  }
}
template <typename T>
Answer to_answer(const std::optional<T>& value) {
  return value ? to_answer(*value) : Answer(nullptr);
}
template <typename T>
Answer to_answer(const std::vector<T>& values) {
  auto list = Answer::array();
  for (const auto& value : values) list.push_back(to_answer(value));
  return list;
}

template <typename T>
Result<Answer> answer_of(Result<T> result) {
  if (!result) return result.failure();
  return to_answer(*result);
}
inline Result<Answer> answer_of(Status status) {
  if (!status) return status.failure();
  return Answer(nullptr);
}
template <typename T>
Result<Answer> answer_of(T value) {
  return to_answer(value);
}

namespace detail {

template <typename Slot, typename Reader>
bool read_into(const CallContext& call, Slot& slot, const Reader& reader, std::string& error) {
  auto read = reader.read(call);
  if (!read) {
    error = read.error();
    return false;
  }
  slot.emplace(std::move(*read));
  return true;
}

template <typename Values, typename... Readers, std::size_t... I>
bool read_all(const CallContext& call, Values& values, std::string& error, std::index_sequence<I...>,
              const Readers&... readers) {
  return (read_into(call, std::get<I>(values), readers, error) && ...);
}

template <typename... Readers>
using ReadValues = std::tuple<std::optional<typename Readers::value_type>...>;

template <typename... Readers>
Result<ReadValues<Readers...>> read_arguments(const CallContext& call, const Readers&... readers) {
  ReadValues<Readers...> values;
  std::string error;
  if (!read_all(call, values, error, std::index_sequence_for<Readers...>{}, readers...)) return fail(error);
  return values;
}

}  // namespace detail

// Reads the arguments in order and calls `body` with them; the first unreadable argument rejects
// the call before the body runs.
template <typename Body, typename... Readers>
Result<Answer> run(const CallContext& call, Body&& body, const Readers&... readers) {
  auto values = detail::read_arguments(call, readers...);
  if (!values) return values.failure();
  return std::apply(
      [&](auto&... value) -> Result<Answer> {
        if constexpr (std::is_void_v<decltype(body(*value...))>) {
          body(*value...);
          return Answer(nullptr);
        } else {
          return answer_of(body(*value...));
        }
      },
      *values);
}

// As `run`, for a body that answers later: it is called with the values and then `done`.
template <typename Body, typename... Readers>
void run_later(const CallContext& call, std::function<void(Result<Answer>)> done, Body&& body,
               const Readers&... readers) {
  auto values = detail::read_arguments(call, readers...);
  if (!values) return done(fail(values.error()));
  std::apply([&](auto&... value) { body(*value..., std::move(done)); }, *values);
}

}  // namespace tt::commands
