// Shared signals as argument-less D-Bus signals on the session bus. A name "a.b.c.tab-changed"
// travels as member "TabChanged" of interface "a.b.c" on object path "/a/b/c".
#include <gio/gio.h>

#include <cctype>
#include <memory>
#include <optional>
#include <string>

#include "platform/linux/native.h"

namespace tt::platform {
namespace {

struct BusName {
  std::string path;
  std::string interface_name;
  std::string member;
};

std::optional<BusName> bus_name(std::string_view name) {
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return std::nullopt;
  BusName out;
  out.interface_name = std::string(name.substr(0, dot));
  out.path = "/" + out.interface_name;
  for (char& c : out.path)
    if (c == '.') c = '/';
  bool upper = true;
  for (char c : name.substr(dot + 1)) {
    if (c == '-' || c == '_') {
      upper = true;
      continue;
    }
    out.member += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    upper = false;
  }
  if (!g_dbus_is_interface_name(out.interface_name.c_str()) || !g_dbus_is_member_name(out.member.c_str()) ||
      !g_variant_is_object_path(out.path.c_str()))
    return std::nullopt;
  return out;
}

GDBusConnection* session_bus() { return g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr); }

void on_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*, gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
}

}  // namespace

void native::post_shared_signal(std::string_view name) {
  auto target = bus_name(name);
  if (!target) return;
  g_autoptr(GDBusConnection) bus = session_bus();
  if (bus == nullptr) return;
  g_dbus_connection_emit_signal(bus, nullptr, target->path.c_str(), target->interface_name.c_str(),
                                target->member.c_str(), nullptr, nullptr);
  g_dbus_connection_flush_sync(bus, nullptr, nullptr);
}

void native::observe_shared_signal(std::string_view name, std::function<void()> handler) {
  auto target = bus_name(name);
  if (!target) return;
  GDBusConnection* bus = session_bus();
  if (bus == nullptr) return;
  // The handler and the bus connection stay for the life of the process.
  auto* kept = new std::function<void()>(std::move(handler));
  g_dbus_connection_signal_subscribe(bus, nullptr, target->interface_name.c_str(), target->member.c_str(),
                                     target->path.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_signal, kept, nullptr);
}

}  // namespace tt::platform
