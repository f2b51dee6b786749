#include "src/shell/startup_values.h"

#include <charconv>
#include <cmath>

#include "src/db/settings.h"

namespace tt::shell {

std::optional<double> parse_decimal(const std::string& text) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  double value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

std::optional<fw::LogicalSize> saved_window_size(const std::optional<std::string>& width,
                                                 const std::optional<std::string>& height) {
  if (!width || !height) return std::nullopt;
  auto w = parse_decimal(*width);
  auto h = parse_decimal(*height);
  auto usable = [](const std::optional<double>& v) { return v && std::isfinite(*v) && *v > 0; };
  if (!usable(w) || !usable(h)) return std::nullopt;
  return fw::LogicalSize{*w, *h};
}

Result<StartupValues> read_startup_values(db::Connection& connection, const std::function<bool()>& signed_in) {
  namespace settings = db::settings;
  StartupValues values;
  std::optional<std::string> read[6];
  const char* keys[] = {settings::kHotkey,   settings::kShowHotkey, settings::kOnboardingDone,
                        settings::kDockIcon, settings::kWindowW,    settings::kWindowH};
  for (int i = 0; i < 6; ++i) {
    if (i == 2) values.signed_in = signed_in();
    auto value = db::meta_get(connection, keys[i]);
    if (!value) return value.failure();
    read[i] = std::move(*value);
  }
  values.hotkey = settings::hotkey(read[0]);
  values.show_hotkey = settings::show_hotkey(read[1]);
  values.onboarded = settings::is_on(read[2]);
  values.dock_icon = settings::is_on(read[3]);
  values.window_size = saved_window_size(read[4], read[5]);
  return values;
}

}  // namespace tt::shell
