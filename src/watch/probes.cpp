#include "src/watch/probes.h"

#include <unistd.h>

#include <memory>

#include "platform/idle.h"
#include "platform/running_apps.h"
#include "platform/trust.h"
#include "src/bridge/browsers.h"
#include "src/watch/sampler_tick.h"

namespace tt::watch {

nlohmann::ordered_json permission_json(bool titles) { return {{"titles", titles}}; }

nlohmann::ordered_json support_json(bool available) {
  return {{"foreground", available}, {"titles", available}, {"input", available}};
}

namespace imp {

std::optional<Foreground> foreground_of(const std::optional<platform::FrontWindow>& window, std::int64_t self_pid) {
  if (!window || (window->pid != 0 && window->pid == self_pid)) return std::nullopt;
  std::string key = window->exe.empty() ? "" : bridge::bundle_id_for_image(window->exe).value_or("");
  if (key.empty()) key = !window->app_id.empty() ? window->app_id : window->app_name;
  if (key.empty()) return std::nullopt;
  return Foreground{key, window->app_name, window->title};
}

std::optional<Foreground> foreground(bool with_title) {
  thread_local std::unique_ptr<platform::ForegroundProbe> probe = platform::make_foreground_probe();
  return foreground_of(probe->front(with_title && trusted()), ::getpid());
}

bool trusted() { return platform::accessibility_trusted(); }
void request_permission() { platform::request_accessibility(); }
void open_permission_settings() { platform::open_accessibility_settings(); }
std::vector<std::string> open_apps() { return platform::running_app_names(); }

nlohmann::json idle_seconds() {
  thread_local std::unique_ptr<platform::IdleProbe> probe = platform::make_idle_probe();
  auto seconds = whole_idle_seconds(probe->idle_seconds());
  return seconds ? nlohmann::json(*seconds) : nlohmann::json(nullptr);
}

nlohmann::ordered_json support() { return support_json(platform::display_available()); }

}  // namespace imp
}  // namespace tt::watch
