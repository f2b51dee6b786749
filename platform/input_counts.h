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

// X11: XI2 raw key and button events counted on a thread with its own connection; the thread
// stops with the counter. Counts stay where they are while no display can be reached.
std::unique_ptr<InputCounter> make_input_counter();

}  // namespace tt::platform
