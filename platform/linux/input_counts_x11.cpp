#include "platform/linux/native.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xinput.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "platform/linux/x11_session.h"

namespace tt::platform {
namespace {

// Wheel steps arrive as presses of buttons 4 to 7; they are not clicks.
bool is_scroll_button(std::uint32_t button) { return button >= 4 && button <= 7; }

class X11InputCounter : public InputCounter {
 public:
  X11InputCounter() : wake_(::eventfd(0, EFD_CLOEXEC)), thread_([this] { run(); }) {}
  ~X11InputCounter() override {
    stop_ = true;
    std::uint64_t one = 1;
    if (::write(wake_, &one, sizeof one) < 0) {
    }
    thread_.join();
    ::close(wake_);
  }

  std::uint32_t keys() const override { return keys_.load(std::memory_order_relaxed); }
  std::uint32_t clicks() const override { return clicks_.load(std::memory_order_relaxed); }

 private:
  // Selects raw key and button presses on the root window; false when XI2 is not there.
  bool subscribe(x11::Session& session, std::uint8_t& opcode) {
    xcb_connection_t* c = session.connection();
    if (!c) return false;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_input_id);
    if (!ext || !ext->present) return false;
    opcode = ext->major_opcode;
    auto version = x11::take(xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 0), nullptr));
    if (!version || version->major_version < 2) return false;
    struct {
      xcb_input_event_mask_t head;
      std::uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
           XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS};
    xcb_input_xi_select_events(c, session.root(), 1, &mask.head);
    xcb_flush(c);
    return true;
  }

  // Waits up to `ms` for the stop signal; true when stopping.
  bool wait_for_stop(int fd, int ms) {
    pollfd fds[2] = {{wake_, POLLIN, 0}, {fd, POLLIN, 0}};
    ::poll(fds, fd >= 0 ? 2 : 1, ms);
    return stop_;
  }

  void run() {
    while (!stop_) {
      x11::Session session;
      std::uint8_t opcode = 0;
      if (!subscribe(session, opcode)) {
        if (wait_for_stop(-1, 5000)) return;
        continue;
      }
      xcb_connection_t* c = session.connection();
      while (!stop_ && !xcb_connection_has_error(c)) {
        while (auto event = x11::take(xcb_poll_for_event(c))) count(event.get(), opcode);
        if (wait_for_stop(xcb_get_file_descriptor(c), -1)) return;
      }
    }
  }

  void count(xcb_generic_event_t* event, std::uint8_t opcode) {
    if ((event->response_type & 0x7f) != XCB_GE_GENERIC) return;
    auto* ge = reinterpret_cast<xcb_ge_generic_event_t*>(event);
    if (ge->extension != opcode) return;
    if (ge->event_type == XCB_INPUT_RAW_KEY_PRESS) {
      keys_.fetch_add(1, std::memory_order_relaxed);
    } else if (ge->event_type == XCB_INPUT_RAW_BUTTON_PRESS) {
      auto* raw = reinterpret_cast<xcb_input_raw_button_press_event_t*>(event);
      if (!is_scroll_button(raw->detail)) clicks_.fetch_add(1, std::memory_order_relaxed);
    }
  }

  std::atomic<std::uint32_t> keys_{0};
  std::atomic<std::uint32_t> clicks_{0};
  std::atomic<bool> stop_{false};
  int wake_;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<InputCounter> native::make_input_counter() { return std::make_unique<X11InputCounter>(); }

}  // namespace tt::platform
