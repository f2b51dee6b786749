#include "src/watch/probes.h"

#include "src/bridge/browsers.h"
#include "src/watch/sampler_tick.h"

namespace tt::watch {

nlohmann::ordered_json permission_json(bool titles) { return {{"titles", titles}}; }

nlohmann::ordered_json support_json(bool available) {
  return {{"foreground", available}, {"titles", available}, {"input", available}};
}

std::optional<Foreground> foreground_of(const std::optional<platform::FrontWindow>& window, std::int64_t self_pid) {
  if (!window || (window->pid != 0 && window->pid == self_pid)) return std::nullopt;
  std::string key = window->exe.empty() ? "" : bridge::bundle_id_for_image(window->exe).value_or("");
  if (key.empty()) key = !window->app_id.empty() ? window->app_id : window->app_name;
  if (key.empty()) return std::nullopt;
  return Foreground{key, window->app_name, window->title};
}

bool trusted(const platform::Backends& backends) { return backends.accessibility_trusted(); }
void request_permission(const platform::Backends& backends) { backends.request_accessibility(); }
void open_permission_settings(const platform::Backends& backends) { backends.open_accessibility_settings(); }
std::vector<std::string> open_apps(const platform::Backends& backends) { return backends.running_app_names(); }

// A probe of its own per reading: the page asks at a person's pace, far apart.
nlohmann::json idle_seconds(const platform::Backends& backends) {
  auto seconds = whole_idle_seconds(backends.idle()->idle_seconds());
  return seconds ? nlohmann::json(*seconds) : nlohmann::json(nullptr);
}

nlohmann::ordered_json support(const platform::Backends& backends) {
  return support_json(backends.display_available());
}

}  // namespace tt::watch
