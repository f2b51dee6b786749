#include "src/watch/tab.h"

#include <cstdint>

#include "core/strict_json.h"

namespace tt::watch {
namespace {

// Reads an optional member of the expected type; false when it is present with another type.
template <typename T>
bool read_member(const nlohmann::json& object, const char* key, T& out) {
  auto it = object.find(key);
  if (it == object.end()) return true;
  if constexpr (std::is_same_v<T, std::string>) {
    if (!it->is_string()) return false;
  } else {
    if (!it->is_number_integer()) return false;
    if (it->is_number_unsigned() && it->get<std::uint64_t>() > std::uint64_t(INT64_MAX)) return false;
  }
  out = it->get<T>();
  return true;
}

}  // namespace

std::optional<Tab> parse_tab(const std::optional<std::string>& stored) {
  if (!stored) return std::nullopt;
  auto value = parse_strict(*stored);
  if (!value || !value->is_object()) return std::nullopt;
  Tab tab;
  if (!read_member(*value, "url", tab.url) || !read_member(*value, "app_key", tab.app_key) ||
      !read_member(*value, "at", tab.at))
    return std::nullopt;
  return tab;
}

}  // namespace tt::watch
