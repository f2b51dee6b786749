#include "framework/capability.h"

#include <algorithm>
#include <cctype>

namespace tt::fw {

Result<Capability> parse_capability(const nlohmann::json& document) {
  if (!document.is_object() || !document.contains("windows") || !document.contains("operations") ||
      !document["windows"].is_array() || !document["operations"].is_array())
    return fail("the capability needs the lists \"windows\" and \"operations\"");
  Capability capability;
  for (const auto& window : document["windows"]) {
    if (!window.is_string()) return fail("a capability window label is not a text");
    capability.windows.insert(window.get<std::string>());
  }
  for (const auto& operation : document["operations"]) {
    if (!operation.is_string()) return fail("a capability operation is not a text");
    capability.operations.insert(operation.get<std::string>());
  }
  return capability;
}

Status check_capability(const Capability& capability, const std::string& window, const std::string& operation) {
  if (capability.windows.count(window) && capability.operations.count(operation)) return {};
  return fail(operation + " not allowed. Permissions associated with this command: none for the window \"" +
              window + "\".");
}

bool page_may_open(const std::string& url) {
  auto colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  std::string scheme = url.substr(0, colon);
  if (!std::all_of(scheme.begin(), scheme.end(), [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; }))
    return false;
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  std::string rest = url.substr(colon + 1);
  if (scheme == "mailto" || scheme == "tel") return true;
  if (scheme == "http" || scheme == "https") return rest.rfind("//", 0) == 0;
  return false;
}

}  // namespace tt::fw
