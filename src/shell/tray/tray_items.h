#pragma once
// The tray menu's items whose enabled state follows the sign-in state and the tracker setting.

#include <memory>

#include "framework/app.h"
#include "framework/tray.h"

namespace tt::shell {

// Handles of the items that change state: detach, refresh, add-rule.
struct TrayItems {
  std::shared_ptr<fw::MenuItem> detach;
  std::shared_ptr<fw::MenuItem> refresh;
  std::shared_ptr<fw::MenuItem> add_rule;
};

// The tray menu, kept apart from the icon while it is not popped up.
struct TrayMenu {
  std::shared_ptr<fw::Menu> menu;
};

// Detach and refresh follow "signed in and onboarded"; add-rule also needs "setting:tracker_enabled"
// to be exactly "1". Does nothing while `TrayItems` is not registered.
void sync_tray_items(fw::App& app);

}  // namespace tt::shell
