#pragma once
// The values `setup` reads once from the store before anything else uses it.

#include <functional>
#include <optional>
#include <string>

#include "framework/geometry.h"
#include "src/db/store.h"
#include "core/result.h"

namespace tt::shell {

struct StartupValues {
  std::string hotkey;
  std::string show_hotkey;
  bool signed_in = false;
  bool onboarded = false;
  bool dock_icon = false;
  std::optional<fw::LogicalSize> window_size;  // the saved size of `main`, when it is restored
};

// A decimal floating-point number, the whole text; none otherwise.
std::optional<double> parse_decimal(const std::string& text);

// The saved size, only when both texts are numbers greater than 0.
std::optional<fw::LogicalSize> saved_window_size(const std::optional<std::string>& width,
                                                 const std::optional<std::string>& height);

// Reads the hotkeys, asks `signed_in`, then reads onboarding, the Dock-icon setting and the saved
// size, in this order; the first failed read answers the store's message.
Result<StartupValues> read_startup_values(db::Connection& connection, const std::function<bool()>& signed_in);

}  // namespace tt::shell
