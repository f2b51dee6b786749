#pragma once
// Reading store records from JSON that another process sent: an object by keys or an array by
// position, with defaults for what is left out. Never throws; refusals read like
// "missing field `id`", "invalid type: string \"x\", expected i64" or
// "invalid length 3, expected struct Entry with 20 elements".

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"

namespace tt::db::json {

using Json = nlohmann::json;

// How a value shows in a refusal: "string \"x\"", "integer `5`", "map", ...
std::string unexpected(const Json& value);

Status read_value(const Json& value, std::string& out);
Status read_value(const Json& value, std::int64_t& out);
Status read_value(const Json& value, std::optional<std::string>& out);
Status read_value(const Json& value, std::optional<std::int64_t>& out);

template <typename Record>
struct Field {
  const char* name;
  bool required;
  std::function<Status(const Json&, Record&)> read;
};

// A field stored in `member`; a required one must be present, the others keep their default.
template <typename Record, typename Member>
Field<Record> field(const char* name, Member Record::*member, bool required = false) {
  return {name, required, [member](const Json& value, Record& out) { return read_value(value, out.*member); }};
}

template <typename Record>
Field<Record> required(const char* name, auto Record::*member) {
  return field(name, member, true);
}

// Reads `record_name` (e.g. "Entry") from an object or an array; the array must hold at least
// every field up to the last required one and at most all of them. Unknown keys are ignored.
template <typename Record>
Result<Record> read_record(const Json& input, const char* record_name,
                           const std::vector<Field<Record>>& fields) {
  Record record{};
  const std::string expected = std::string("struct ") + record_name;
  if (input.is_object()) {
    for (const auto& f : fields) {
      auto found = input.find(f.name);
      if (found == input.end()) {
        if (f.required) return fail(std::string("missing field `") + f.name + "`");
        continue;
      }
      if (auto read = f.read(*found, record); !read) return read.failure();
    }
    return record;
  }
  if (input.is_array()) {
    std::size_t least = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].required) least = i + 1;
    }
    const std::size_t given = input.size();
    if (given < least) {
      return fail("invalid length " + std::to_string(given) + ", expected " + expected + " with " +
                  std::to_string(fields.size()) + " elements");
    }
    if (given > fields.size()) {
      return fail("invalid length " + std::to_string(given) + ", expected fewer elements in array");
    }
    for (std::size_t i = 0; i < given; ++i) {
      if (auto read = fields[i].read(input[i], record); !read) return read.failure();
    }
    return record;
  }
  return fail("invalid type: " + unexpected(input) + ", expected " + expected);
}

// Writing records: none as null, lists of rows through the row's own to_json.
template <typename T>
nlohmann::ordered_json optional_value(const std::optional<T>& value) {
  if (value) return *value;
  return nullptr;
}

template <typename Row>
nlohmann::ordered_json list_of(const std::vector<Row>& rows) {
  auto list = nlohmann::ordered_json::array();
  for (const auto& row : rows) list.push_back(to_json(row));
  return list;
}

}  // namespace tt::db::json
