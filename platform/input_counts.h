#pragma once
// Running counts of key presses and mouse-button presses (scroll steps are not presses).

#include <cstdint>
#include <memory>

namespace tt::platform {

class InputCounter {
 public:
  virtual ~InputCounter() = default;
  // Unsigned 32-bit counts that wrap around.
  virtual std::uint32_t keys() const = 0;
  virtual std::uint32_t clicks() const = 0;
};

}  // namespace tt::platform
