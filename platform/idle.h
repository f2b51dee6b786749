#pragma once
// Seconds since the user's last input.

#include <memory>

namespace tt::platform {

class IdleProbe {
 public:
  virtual ~IdleProbe() = default;
  // Seconds since the last key, button or pointer input; NaN when it cannot be read.
  virtual double idle_seconds() = 0;
};

// X11: the MIT-SCREEN-SAVER extension's time since user input, on a connection of its own.
std::unique_ptr<IdleProbe> make_idle_probe();

}  // namespace tt::platform
