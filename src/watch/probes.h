#pragma once
// The front application, trust, open applications and idle time, in the forms activity sensing
// records and the commands answer.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/backends.h"

namespace tt::watch {

// The application in front: the app key is never empty; the title is empty unless asked for.
struct Foreground {
  std::string app_key;
  std::string app;
  std::string title;
  bool operator==(const Foreground&) const = default;
};

// `Permission` {"titles": bool} and `Support` {"foreground", "titles", "input"}.
nlohmann::ordered_json permission_json(bool titles);
nlohmann::ordered_json support_json(bool available);

// What the sampler records of a front window: none for this process itself and for a window
// whose owner has neither an id nor a name. A browser of the browser table is keyed by its bundle
// identifier, so its tab records match.
std::optional<Foreground> foreground_of(const std::optional<platform::FrontWindow>& window, std::int64_t self_pid);

// The commands' readings and requests, through the platform's backends.
bool trusted(const platform::Backends& backends);
void request_permission(const platform::Backends& backends);
void open_permission_settings(const platform::Backends& backends);
std::vector<std::string> open_apps(const platform::Backends& backends);
// Whole seconds since the last input as a JSON number, or null when unreadable.
nlohmann::json idle_seconds(const platform::Backends& backends);
nlohmann::ordered_json support(const platform::Backends& backends);

}  // namespace tt::watch
