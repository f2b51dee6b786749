#pragma once
// A JSON reader for text from other processes and pages: one value, UTF-8 only, bounded depth,
// unique keys.

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "core/result.h"

namespace tt {

using Json = nlohmann::json;

// Deepest nesting of arrays and objects that still parses.
inline constexpr int kMaxJsonDepth = 127;

// The one JSON value of `text`, with whitespace around it allowed (a byte-order mark is not
// whitespace). Fails when the text is not JSON, carries bytes after the value, holds invalid
// UTF-8, nests deeper than kMaxJsonDepth or repeats a key inside one object; a repeated key fails
// with "duplicate field `key`", anything else with "invalid JSON".
Result<Json> read_strict_json(std::string_view text);

// The same value, or nothing.
std::optional<Json> parse_strict(std::string_view text);

}  // namespace tt
