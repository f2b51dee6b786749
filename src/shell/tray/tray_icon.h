#pragma once
// The tray icon's image.

#include <cstdint>
#include <vector>

namespace tt::shell {

const std::vector<std::uint8_t>& tray_icon_png();

}  // namespace tt::shell
