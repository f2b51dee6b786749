#pragma once

#include <cstdint>

namespace tt {

// The system clock in whole Unix seconds, fraction cut off; 0 before the epoch. Any thread.
std::int64_t unix_now();

}  // namespace tt
