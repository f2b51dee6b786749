#include "src/db/json_record.h"

#include <limits>

namespace tt::db::json {

std::string unexpected(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case Json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case Json::value_t::string:
      return "string " + value.dump(-1, ' ', false, Json::error_handler_t::replace);
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

namespace {
Error invalid_type(const Json& value, const char* expected) {
  return fail("invalid type: " + unexpected(value) + ", expected " + expected);
}
}  // namespace

Status read_value(const Json& value, std::string& out) {
  if (!value.is_string()) return invalid_type(value, "a string");
  out = value.get_ref<const std::string&>();
  return {};
}

Status read_value(const Json& value, std::int64_t& out) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return fail("invalid value: integer `" + value.dump() + "`, expected i64");
    }
    out = static_cast<std::int64_t>(number);
    return {};
  }
  if (!value.is_number_integer()) return invalid_type(value, "i64");
  out = value.get<std::int64_t>();
  return {};
}

Status read_value(const Json& value, std::optional<std::string>& out) {
  if (value.is_null()) {
    out.reset();
    return {};
  }
  return read_value(value, out.emplace());
}

Status read_value(const Json& value, std::optional<std::int64_t>& out) {
  if (value.is_null()) {
    out.reset();
    return {};
  }
  return read_value(value, out.emplace());
}

}  // namespace tt::db::json
