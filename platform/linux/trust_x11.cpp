#include "platform/trust.h"

#include <xcb/xcb.h>

namespace tt::platform {

bool accessibility_trusted() { return true; }
void request_accessibility() {}
void open_accessibility_settings() {}

bool display_available() {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  bool ok = !xcb_connection_has_error(c);
  xcb_disconnect(c);
  return ok;
}

}  // namespace tt::platform
