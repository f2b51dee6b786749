#include "src/db/settings.h"

#include <limits>

namespace tt::db::settings {

std::string key(std::string_view name) {
  std::string full(kPrefix);
  full += name;
  return full;
}

bool is_on(const Value& value) { return value && *value == "1"; }

bool suggest_notify_on(const Value& value) { return !(value && *value == "0"); }

std::string hotkey(const Value& value) { return value ? *value : kDefaultHotkey; }

std::string show_hotkey(const Value& value) { return value ? *value : kDefaultShowHotkey; }

bool records_titles(const Value& activity_detail) {
  return activity_detail && *activity_detail == "titles";
}

std::optional<std::int64_t> parse_integer(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // Accumulate toward the sign so the smallest value parses without overflow.
  std::int64_t result = 0;
  constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
  constexpr auto highest = std::numeric_limits<std::int64_t>::max();
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    if (negative) {
      if (result < (lowest + digit) / 10) return std::nullopt;
      result = result * 10 - digit;
    } else {
      if (result > (highest - digit) / 10) return std::nullopt;
      result = result * 10 + digit;
    }
  }
  return result;
}

namespace {
std::optional<std::int64_t> integer_of(const Value& value) {
  if (!value) return std::nullopt;
  return parse_integer(*value);
}
}  // namespace

std::optional<WindowSize> window_size(const Value& width, const Value& height) {
  const auto w = integer_of(width);
  const auto h = integer_of(height);
  if (!w || !h || *w <= 0 || *h <= 0) return std::nullopt;
  return WindowSize{*w, *h};
}

std::int64_t sampler_idle_minutes(const Value& value) {
  const auto minutes = integer_of(value);
  return minutes && *minutes >= 1 ? *minutes : kDefaultMinutes;
}

std::int64_t shot_minutes(const Value& value) {
  const auto minutes = integer_of(value);
  if (!minutes) return kDefaultMinutes;
  return *minutes < 1 ? 1 : *minutes;
}

}  // namespace tt::db::settings
