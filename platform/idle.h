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

}  // namespace tt::platform
