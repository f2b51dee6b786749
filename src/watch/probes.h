#pragma once
// The front application, trust, open applications and idle time, in the forms activity sensing
// records and the commands answer.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foreground.h"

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

namespace imp {

// What the sampler records of a front window: none for this process itself and for a window
// whose owner has neither an id nor a name. A browser of the browser table is keyed by its bundle
// identifier, so its tab records match.
std::optional<Foreground> foreground_of(const std::optional<platform::FrontWindow>& window, std::int64_t self_pid);

// The front application through this thread's own probe; never asks the user anything.
std::optional<Foreground> foreground(bool with_title);
bool trusted();
void request_permission();
void open_permission_settings();
std::vector<std::string> open_apps();
// Whole seconds since the last input as a JSON number, or null when unreadable.
nlohmann::json idle_seconds();
nlohmann::ordered_json support();

}  // namespace imp
}  // namespace tt::watch
