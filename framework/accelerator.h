#pragma once
// Accelerator texts of the global-shortcut service: "+"-separated tokens, modifiers first, one key
// last; case and blanks around tokens are ignored.

#include <cstdint>
#include <optional>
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

// The XKB name of the physical key a W3C code names ("KeyT" is "AD05", "Digit1" "AE01"), so a
// shortcut grabs the same key on every layout. None for keys without a fixed place (media keys).
std::optional<std::string> xkb_key_name(const std::string& code);

}  // namespace tt::fw
