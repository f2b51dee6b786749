#pragma once
// The capability: which of the framework's own operations the pages of which windows may invoke.
// The application's own commands are not limited by it.

#include <nlohmann/json.hpp>

#include <set>
#include <string>

#include "core/result.h"

namespace tt::fw {

struct Capability {
  std::set<std::string> windows;
  std::set<std::string> operations;  // "window.close", "event.listen", "opener.open_url", …
};

Result<Capability> parse_capability(const nlohmann::json& document);

// Refuses with the permission error unless `window` is covered and `operation` granted.
Status check_capability(const Capability& capability, const std::string& window, const std::string& operation);

// The opening operation's URL filter: "mailto:*", "tel:*", "http://*" and "https://*" only.
bool page_may_open(const std::string& url);

}  // namespace tt::fw
