#pragma once
// Accelerator texts of the global-shortcut service: "+"-separated tokens, modifiers first, one key
// last; case and blanks around tokens are ignored.

#include <cstdint>
#include <string>

#include "core/result.h"

namespace tt::fw {

enum Modifier : std::uint8_t { kAlt = 1, kCtrl = 2, kShift = 4, kSuper = 8 };

struct Accelerator {
  std::uint8_t modifiers = 0;  // Modifier bits
  std::string code;            // W3C UI Events code of the key, e.g. "KeyT", "Digit1", "F5"
  bool operator==(const Accelerator&) const = default;
};

// CmdOrCtrl (and the other Command spellings) mean Ctrl on this platform; Super is its own key.
Result<Accelerator> parse_accelerator(const std::string& text);

}  // namespace tt::fw
