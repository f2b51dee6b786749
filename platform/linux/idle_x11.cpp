#include "platform/linux/native.h"

#include <xcb/screensaver.h>

#include <cmath>
#include <cstdlib>

#include "platform/linux/x11_session.h"

namespace tt::platform {
namespace {

class X11Idle : public IdleProbe {
 public:
  // NAN when unknown; under XWayland, where the counter sees only input to X11 windows, always.
  double idle_seconds() override {
    xcb_connection_t* c = session_.connection();
    if (!c) return NAN;
    if (checked_ != c) {
      checked_ = c;
      xwayland_ = x11::is_xwayland(session_);
    }
    if (xwayland_) return NAN;
    auto reply = x11::take(xcb_screensaver_query_info_reply(c, xcb_screensaver_query_info(c, session_.root()), nullptr));
    if (!reply) {
      session_.check();
      return NAN;
    }
    return reply->ms_since_user_input / 1000.0;
  }

 private:
  x11::Session session_;
  xcb_connection_t* checked_ = nullptr;  // the connection `xwayland_` was learned on
  bool xwayland_ = false;
};

}  // namespace

std::unique_ptr<IdleProbe> native::make_idle_probe() { return std::make_unique<X11Idle>(); }

}  // namespace tt::platform
