#pragma once
#include <string>
#include <system_error>

namespace tt {

// The system's description of an error number, then " (os error N)".
inline std::string os_error_text(int number) {
  return std::generic_category().message(number) + " (os error " + std::to_string(number) + ")";
}
inline std::string os_error_text(const std::error_code& code) { return os_error_text(code.value()); }

}  // namespace tt
