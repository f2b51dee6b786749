#pragma once
// GLib for the code that speaks it (framework/gtk, platform/linux): errors as error texts, and
// GObject references held by members. Locals use GLib's own g_autoptr / g_autofree.

#include <glib-object.h>

#include <memory>
#include <string>
#include <string_view>

#include "core/owned.h"
#include "core/result.h"

namespace tt {

// The error's message, else `fallback` (no error, or an empty message). The caller owns the
// error, as `g_autoptr(GError) error = nullptr;`.
inline std::string error_text(const GError* error, std::string_view fallback) {
  return error && error->message && *error->message ? std::string(error->message) : std::string(fallback);
}

inline Error fail(const GError* error, std::string_view fallback) { return fail(error_text(error, fallback)); }

// One reference to a GObject, dropped with its holder.
template <typename T>
using GObjectPtr = Owned<T, g_object_unref>;

}  // namespace tt
