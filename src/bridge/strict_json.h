#pragma once
// A JSON reader for text from other processes: one value, UTF-8 only, bounded depth, unique keys.

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace tt::bridge {

using Json = nlohmann::json;

// Deepest nesting of arrays and objects that still parses.
inline constexpr int kMaxJsonDepth = 127;

// The one JSON value of `text`, with whitespace around it allowed; nothing when the text is not
// JSON, carries bytes after the value, holds invalid UTF-8, nests deeper than kMaxJsonDepth or
// repeats a key inside one object.
std::optional<Json> parse_strict(std::string_view text);

}  // namespace tt::bridge
