#pragma once
// Scripted stand-ins for the platform's facilities: `backends()` reads the script below (front
// window, trust, idle time, input counts, running applications, screen capture, sleep signal), keeps
// items in a fresh FakeKeychain and signals in this process. Each setter takes effect at the next call.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/backends.h"

namespace tt::platform::fake {

Backends backends();

void set_front(std::optional<FrontWindow> window);
// How many times the front window was asked for, and with a title.
int front_calls();
int front_title_calls();
void set_trusted(bool trusted);
void set_display(bool available);
void set_idle_seconds(double seconds);
void set_input(std::uint32_t keys, std::uint32_t clicks);
void set_running_apps(std::vector<std::string> names);
void set_capture(Result<RgbImage> image);
// Calls every handler given to on_will_sleep, as the machine going to sleep would.
void announce_sleep();

}  // namespace tt::platform::fake
