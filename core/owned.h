#pragma once
// A C library's object held by a unique_ptr that releases it with the library's own function.

#include <memory>

namespace tt {

template <auto Release>
struct ReleaseWith {
  template <typename T>
  void operator()(T* object) const {
    Release(object);
  }
};

// `Owned<cairo_t, cairo_destroy>`: released with `cairo_destroy(p)` when its holder ends.
template <typename T, auto Release>
using Owned = std::unique_ptr<T, ReleaseWith<Release>>;

}  // namespace tt
