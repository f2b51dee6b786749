#pragma once
// Shared defaults of an application group: values that one process stores under a key and
// another reads. Stored as one JSON file per key in $HOME/.local/share/<suite>/, written whole.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace tt::platform {

class SharedDefaults {
 public:
  explicit SharedDefaults(std::string folder) : folder_(std::move(folder)) {}

  // The value under `key` when it is a JSON object; none when absent, unreadable or of another kind.
  std::optional<nlohmann::json> dictionary(std::string_view key) const;
  // The stored text under `key`, unparsed; none when absent, unreadable or over 16 MiB.
  std::optional<std::string> text(std::string_view key) const;
  // Replaces the whole value under `key`: a temporary file, flushed to disk, renamed over the old.
  Status set(std::string_view key, const nlohmann::json& value);
  // The same with the value's JSON text as written (a JSON object).
  Status set_text(std::string_view key, std::string_view text);

 private:
  std::string folder_;
};

// The suite's defaults; null when the suite is not available (HOME unset or empty).
std::unique_ptr<SharedDefaults> open_shared_defaults(std::string_view suite);

}  // namespace tt::platform
