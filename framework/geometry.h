#pragma once
// Geometry in the framework's desktop coordinates: physical pixels, origin at the top-left of the
// primary monitor, y growing downward. Logical pixels are physical pixels divided by a scale factor.

#include <cstdint>
#include <string>

namespace tt::fw {

struct Position {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const Position&) const = default;
};

struct Size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  Position position;
  Size size;
  bool operator==(const Rect&) const = default;
};

struct LogicalSize {
  double width = 0;
  double height = 0;
  bool operator==(const LogicalSize&) const = default;
};

struct Monitor {
  std::string name;
  Rect frame;      // physical
  Rect work_area;  // physical: the part not covered by panels
  double scale = 1;
  bool operator==(const Monitor&) const = default;
};

}  // namespace tt::fw
