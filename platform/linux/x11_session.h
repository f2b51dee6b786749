#pragma once
// One XCB connection to $DISPLAY for one probe, with interned atoms and property reads.
// Every failure is a value: a vanished window reads as no property, a lost server as no
// connection until the next call reconnects.

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/owned.h"

namespace tt::platform::x11 {

// An XCB reply or event (allocated by XCB with malloc), freed with its holder; null when the
// request failed.
template <typename T>
using Reply = Owned<T, std::free>;

template <typename T>
Reply<T> take(T* reply) {
  return Reply<T>(reply);
}

class Session {
 public:
  Session() = default;
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The live connection, connecting when there is none; null when no display can be reached.
  xcb_connection_t* connection();
  xcb_window_t root() const { return root_; }
  xcb_atom_t atom(const char* name);
  // Forgets a connection that has failed, so the next call connects afresh.
  void check();

  // The raw bytes of a property of the given type; none when absent or unreadable.
  std::optional<std::string> property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);
  // A text property of whatever type it has (8-bit items only).
  struct Typed {
    xcb_atom_t type;
    std::string bytes;
  };
  std::optional<Typed> text_property(xcb_window_t window, xcb_atom_t property);
  std::optional<std::uint32_t> cardinal(xcb_window_t window, const char* property);
  std::optional<xcb_window_t> window_property(xcb_window_t window, const char* property);
  std::vector<xcb_atom_t> atoms(xcb_window_t window, const char* property);
  std::vector<xcb_window_t> windows(xcb_window_t window, const char* property);

 private:
  void close();
  std::optional<Typed> typed(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
  std::unordered_map<std::string, xcb_atom_t> atoms_;
};

bool valid_utf8(const std::string& text);

// Whether the server is XWayland, the X server of a Wayland session: it has the XWAYLAND
// extension (newer servers), or input devices named "xwayland-…" (every version).
bool is_xwayland(Session& session);

// Owner facts of a client window: pid (X-Resource, else _NET_WM_PID), WM_CLASS, desktop entry.
struct Owner {
  std::int64_t pid = 0;
  std::string app_id;
  std::string app_name;
};
Owner window_owner(Session& session, xcb_window_t window);

}  // namespace tt::platform::x11
