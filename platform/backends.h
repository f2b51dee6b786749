#pragma once
// The operating system's facilities as one value: the composition root picks them once (the
// desktop start-up the Linux ones, tests the fakes) and hands them down as managed state.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foreground.h"
#include "platform/idle.h"
#include "platform/input_counts.h"
#include "platform/keychain.h"
#include "platform/screen_capture.h"

namespace tt::platform {

struct Backends {
  // Each call makes a probe of its own (one per thread that reads it).
  std::function<std::unique_ptr<ForegroundProbe>()> foreground;
  std::function<std::unique_ptr<IdleProbe>()> idle;
  std::function<std::unique_ptr<InputCounter>()> input_counts;
  CaptureDisplay capture_front_display;
  std::function<std::vector<std::string>()> running_app_names;
  std::shared_ptr<Keychain> keychain;
  // Calls the handler on the main loop each time the machine is about to sleep.
  std::function<void(std::function<void()>)> on_will_sleep;
  // Whether window titles may be read, asking for that, and its settings.
  std::function<bool()> accessibility_trusted;
  std::function<void()> request_accessibility;
  std::function<void()> open_accessibility_settings;
  // True when a display can be reached, so the front window, titles and input can be sensed.
  std::function<bool()> display_available;
  // Nameless notifications between processes of one user.
  std::function<void(std::string_view)> post_shared_signal;
  std::function<void(std::string_view, std::function<void()>)> observe_shared_signal;
};

}  // namespace tt::platform
