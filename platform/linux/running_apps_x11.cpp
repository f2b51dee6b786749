#include "platform/linux/native.h"

#include <algorithm>

#include "platform/linux/x11_session.h"

namespace tt::platform {
namespace {

bool on_taskbar(x11::Session& session, xcb_window_t window) {
  auto state = session.atoms(window, "_NET_WM_STATE");
  if (std::count(state.begin(), state.end(), session.atom("_NET_WM_STATE_SKIP_TASKBAR"))) return false;
  auto types = session.atoms(window, "_NET_WM_WINDOW_TYPE");
  return types.empty() || types.front() == session.atom("_NET_WM_WINDOW_TYPE_NORMAL") ||
         types.front() == session.atom("_NET_WM_WINDOW_TYPE_DIALOG");
}

}  // namespace

std::vector<std::string> native::running_app_names() {
  x11::Session session;
  std::vector<std::string> names;
  if (!session.connection()) return names;
  for (xcb_window_t window : session.windows(session.root(), "_NET_CLIENT_LIST")) {
    if (!on_taskbar(session, window)) continue;
    std::string name = x11::window_owner(session, window).app_name;
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

}  // namespace tt::platform
