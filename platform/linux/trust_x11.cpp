#include "platform/linux/native.h"

#include <xcb/xcb.h>

namespace tt::platform {

bool native::accessibility_trusted() { return true; }
void native::request_accessibility() {}
void native::open_accessibility_settings() {}

bool native::display_available() {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  bool ok = !xcb_connection_has_error(c);
  xcb_disconnect(c);
  return ok;
}

}  // namespace tt::platform
