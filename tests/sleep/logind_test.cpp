// The sleep watcher against a stand-in logind on a private bus: it takes a delay lock, stops the
// running timer when sleep is announced, releases the lock, takes it again on wake, and ignores
// the same signal from anyone but the owner of logind's name.

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <glib-unix.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "platform/linux/native.h"
#include "src/db/entries.h"
#include "src/sleep/sleep.h"
#include "tests/watch/fixture.h"
#include "tests/watch/private_bus.h"

namespace tt::sleep {
namespace {

constexpr const char* kIntrospection = R"(
<node>
  <interface name="org.freedesktop.login1.Manager">
    <method name="Inhibit">
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="h" direction="out"/>
    </method>
    <signal name="PrepareForSleep"><arg type="b"/></signal>
  </interface>
</node>)";

// Owns org.freedesktop.login1 and hands out delay locks as pipes; a lock is released when the
// client closes its end.
struct StandInLogind {
  GDBusConnection* connection = nullptr;
  bool named = false;
  int locks_taken = 0;
  int locks_held = 0;
  std::string last_mode;

  explicit StandInLogind(const std::string& address) {
    connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    static const GDBusInterfaceVTable vtable = {&StandInLogind::on_call, nullptr, nullptr, {}};
    g_dbus_connection_register_object(connection, "/org/freedesktop/login1", node->interfaces[0], &vtable, this,
                                      nullptr, nullptr);
    g_dbus_node_info_unref(node);
    g_bus_own_name_on_connection(connection, "org.freedesktop.login1", G_BUS_NAME_OWNER_FLAGS_NONE,
                                 [](GDBusConnection*, const gchar*, gpointer self) {
                                   static_cast<StandInLogind*>(self)->named = true;
                                 },
                                 nullptr, this, nullptr);
  }

  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                      GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<StandInLogind*>(data);
    const gchar *what, *who, *why, *mode;
    g_variant_get(parameters, "(&s&s&s&s)", &what, &who, &why, &mode);
    self->last_mode = mode;
    int ends[2];
    if (::pipe(ends) != 0) return;
    ++self->locks_taken;
    ++self->locks_held;
    g_unix_fd_add(ends[0], G_IO_HUP, [](gint fd, GIOCondition, gpointer me) -> gboolean {
      --static_cast<StandInLogind*>(me)->locks_held;
      ::close(fd);
      return G_SOURCE_REMOVE;
    }, self);
    GUnixFDList* fds = g_unix_fd_list_new_from_array(&ends[1], 1);
    g_dbus_method_invocation_return_value_with_unix_fd_list(invocation, g_variant_new("(h)", 0), fds);
    g_object_unref(fds);
  }

  void announce(GDBusConnection* from, bool sleeping) {
    g_dbus_connection_emit_signal(from, nullptr, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                  "PrepareForSleep", g_variant_new("(b)", sleeping), nullptr);
    g_dbus_connection_flush_sync(from, nullptr, nullptr);
  }
};

bool spin_until(const std::function<bool()>& done, int rounds = 500) {
  for (int i = 0; i < rounds && !done(); ++i) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    if (!done()) g_usleep(10'000);
  }
  return done();
}

class LogindSleep : public testing::StoreFixture {
 protected:
  void add_running(const std::string& id, std::int64_t parallel) {
    db::Entry entry;
    entry.id = id;
    entry.project_id = "p";
    entry.spent_on = "2026-12-21";
    entry.started_at = 1000;
    entry.parallel = parallel;
    ASSERT_TRUE(db_->with([&](db::Connection& c) { return db::save(c, entry); }).ok());
  }
  bool ended(const std::string& id) {
    auto rows = db_->with([&](db::Connection& c) { return db::query(c, "WHERE id = ?1", std::string_view(id)); });
    return rows.ok() && rows->size() == 1 && rows->front().ended_at.has_value();
  }
};

TEST_F(LogindSleep, StopsTheTimerBeforeSleepAndHoldsADelayLock) {
  testing::PrivateBus bus(dir_);
  ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().c_str(), 1);
  StandInLogind logind(bus.address());
  ASSERT_TRUE(spin_until([&] { return logind.named; }));

  set(kStopOnSleep, "1");
  add_running("PRIMARY", 0);
  add_running("PARALLEL", 1);
  watch(app_, platform::Backends{.on_will_sleep = platform::native::on_will_sleep});
  ASSERT_TRUE(spin_until([&] { return logind.locks_held == 1; }));
  EXPECT_EQ(logind.last_mode, "delay");

  // Anyone else on the bus announcing sleep is not logind.
  GDBusConnection* stranger = g_dbus_connection_new_for_address_sync(
      bus.address().c_str(),
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  logind.announce(stranger, true);
  spin_until([] { return false; }, 30);
  EXPECT_FALSE(ended("PRIMARY"));
  EXPECT_EQ(logind.locks_held, 1);

  logind.announce(logind.connection, true);
  ASSERT_TRUE(spin_until([&] { return logind.locks_held == 0; }));
  EXPECT_TRUE(ended("PRIMARY"));
  EXPECT_FALSE(ended("PARALLEL"));

  // On wake the lock is taken again, ready for the next sleep.
  logind.announce(logind.connection, false);
  ASSERT_TRUE(spin_until([&] { return logind.locks_held == 1; }));
  EXPECT_EQ(logind.locks_taken, 2);
  g_object_unref(stranger);
}

}  // namespace
}  // namespace tt::sleep
