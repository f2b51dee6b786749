#include <xcb/xcb.h>

#include <algorithm>
#include <mutex>

#include "platform/linux/native.h"
#include "platform/linux/x11_session.h"

namespace tt::platform::native {

std::optional<std::vector<StackedWindow>> stacked_windows() {
  static std::mutex mutex;
  static x11::Session session;
  std::lock_guard lock(mutex);
  xcb_connection_t* connection = session.connection();
  if (!connection) return std::nullopt;
  auto stack = session.windows(session.root(), "_NET_CLIENT_LIST_STACKING");
  if (stack.empty()) {
    session.check();
    return std::nullopt;
  }
  const xcb_atom_t normal = session.atom("_NET_WM_WINDOW_TYPE_NORMAL");
  const xcb_atom_t dialog = session.atom("_NET_WM_WINDOW_TYPE_DIALOG");
  std::vector<StackedWindow> windows;
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    auto attributes = x11::take(xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, *it), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
    auto geometry = x11::take(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, *it), nullptr));
    auto at = x11::take(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, *it, session.root(), 0, 0), nullptr));
    if (!geometry || !at) continue;
    const auto types = session.atoms(*it, "_NET_WM_WINDOW_TYPE");
    const bool ordinary = types.empty() || std::find(types.begin(), types.end(), normal) != types.end() ||
                          std::find(types.begin(), types.end(), dialog) != types.end();
    windows.push_back({at->dst_x, at->dst_y, geometry->width, geometry->height, ordinary});
  }
  return windows;
}

}  // namespace tt::platform::native
