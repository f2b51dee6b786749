#include "platform/linux/native.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <utility>

namespace tt::platform {
namespace {

constexpr const char* kLogin1 = "org.freedesktop.login1";
constexpr const char* kManagerPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";

// Lives for the process: the subscription is never removed.
struct SleepWatcher {
  GDBusConnection* bus;
  std::function<void()> will_sleep;
  int inhibitor = -1;  // the delay lock's descriptor; closing it lets the machine sleep
  bool asking = false;

  void release() {
    if (inhibitor >= 0) ::close(inhibitor);
    inhibitor = -1;
  }

  // Takes a delay lock so the handler runs before the machine sleeps.
  void inhibit() {
    if (inhibitor >= 0 || asking) return;
    asking = true;
    g_dbus_connection_call_with_unix_fd_list(
        bus, kLogin1, kManagerPath, kManager, "Inhibit",
        g_variant_new("(ssss)", "sleep", "Tovarin Time", "Stopping the running timer", "delay"),
        G_VARIANT_TYPE("(h)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, &SleepWatcher::on_inhibited, this);
  }

  static void on_inhibited(GObject* source, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<SleepWatcher*>(data);
    self->asking = false;
    g_autoptr(GUnixFDList) fds = nullptr;
    g_autoptr(GVariant) reply =
        g_dbus_connection_call_with_unix_fd_list_finish(G_DBUS_CONNECTION(source), &fds, result, nullptr);
    if (reply && fds) {
      gint32 index = -1;
      g_variant_get(reply, "(h)", &index);
      self->release();
      self->inhibitor = g_unix_fd_list_get(fds, index, nullptr);
    }
  }

  static void on_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                        GVariant* parameters, gpointer data) {
    auto* self = static_cast<SleepWatcher*>(data);
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return;
    gboolean starting = FALSE;
    g_variant_get(parameters, "(b)", &starting);
    if (starting) {
      self->will_sleep();
      self->release();
    } else {
      self->inhibit();
    }
  }
};

}  // namespace

void native::on_will_sleep(std::function<void()> will_sleep) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
  if (!bus) return;
  auto* watcher = new SleepWatcher{bus, std::move(will_sleep)};
  // Only logind's own signals: the bus matches the sender to the owner of its name.
  g_dbus_connection_signal_subscribe(bus, kLogin1, kManager, "PrepareForSleep", kManagerPath, nullptr,
                                     G_DBUS_SIGNAL_FLAGS_NONE, &SleepWatcher::on_signal, watcher, nullptr);
  watcher->inhibit();
}

}  // namespace tt::platform
