#include "src/commands/command_args.h"

#include <limits>

namespace tt::commands {
namespace {

// How a value is named in a type message: its kind, and the value itself for numbers and flags.
std::string describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    case Json::value_t::boolean: return value.get<bool>() ? "true" : "false";
    case Json::value_t::number_float: {
      std::string text = value.dump();
      if (text.find_first_of(".eE") == std::string::npos) text += ".0";
      return "the number " + text;
    }
    default: return "the number " + value.dump();
  }
}

Error expected(std::string_view what, const Json& value) {
  return fail("expected " + std::string(what) + ", found " + describe(value));
}

}  // namespace

std::string missing_key_text(Command command, std::string_view key) {
  return "invalid argument \"" + std::string(key) + "\" of command " + std::string(command_name(command)) +
         ": the required key is missing";
}

std::string wrong_type_text(Command command, std::string_view key, std::string_view reader_message) {
  return "invalid argument \"" + std::string(key) + "\" of command " + std::string(command_name(command)) +
         ": " + std::string(reader_message);
}

std::string missing_state_text(Command command, std::string_view argument) {
  return "command " + std::string(command_name(command)) + " needs the state \"" + std::string(argument) +
         "\", which is not registered";
}

const Json* find_arg(const Json& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

Result<std::string> json_text(const Json& value) {
  if (!value.is_string()) return expected("a string", value);
  return value.get<std::string>();
}

Result<std::int64_t> json_integer(const Json& value) {
  if (value.is_number_unsigned()) {
    const auto unsigned_value = value.get<std::uint64_t>();
    if (unsigned_value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return expected("an integer within the signed 64-bit range", value);
    return static_cast<std::int64_t>(unsigned_value);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  return expected("an integer", value);
}

Result<double> json_number(const Json& value) {
  if (!value.is_number()) return expected("a number", value);
  return value.get<double>();
}

Result<bool> json_flag(const Json& value) {
  if (!value.is_boolean()) return expected("a boolean", value);
  return value.get<bool>();
}

}  // namespace tt::commands
