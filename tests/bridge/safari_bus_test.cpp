// The whole Safari road on a private session bus: the built extension process stores a report in
// the group's defaults and posts its signal; the application's reader turns it into a tab record.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "framework/fake/fake_app.h"
#include "platform/linux/native.h"
#include "src/bridge/safari_reader.h"
#include "src/bridge/tab_records.h"
#include "tests/bridge/support.h"

namespace tt::bridge::safari {
namespace {

using testing::ProcessSpec;
using testing::run_process;
using testing::ScopedHome;
using testing::TempDir;

std::string request(const std::string& message) {
  return R"({"inputItems":[{"userInfo":{"message":)" + message + "}}]}";
}

TEST(SafariBus, ExtensionReportsReachTheStoreThroughDefaultsAndSignals) {
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (bus == nullptr) GTEST_SKIP() << "needs a session bus (run under dbus-run-session)";
  TempDir home;
  ScopedHome scoped(home.path().string());
  auto opened = db::open(home.path() / "time.sqlite");
  ASSERT_TRUE(opened);
  auto db = std::make_shared<db::Db>(std::move(*opened));
  static fw::fake::FakeApp app;
  app.manage(db);
  watch(app, platform::Backends{.observe_shared_signal = platform::native::observe_shared_signal});
  // A round trip to the bus makes sure its match rules are in place before anything is posted.
  GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  ASSERT_NE(connection, nullptr);
  GVariant* id =
      g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "GetId", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  ASSERT_NE(id, nullptr);
  g_variant_unref(id);

  auto deliver = [&](const std::string& message, std::string_view key) -> std::optional<Json> {
    ProcessSpec spec;
    spec.program = SAFARI_EXTENSION_BINARY;
    spec.argv = {SAFARI_EXTENSION_BINARY};
    spec.env = {"HOME=" + home.path().string(), std::string("DBUS_SESSION_BUS_ADDRESS=") + bus};
    spec.input = request(message);
    EXPECT_EQ(run_process(spec).status, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      auto text = db->with([&](db::Connection& c) { return db::meta_get(c, key); });
      if (text && *text) return Json::parse(**text);
      g_usleep(20000);
    }
    return std::nullopt;
  };

  auto tab = deliver(R"({"type":"tab","url":"https://s.test/a","title":"S","browser":"safari"})", kTabKey);
  ASSERT_TRUE(tab) << "the tab-changed signal never arrived";
  EXPECT_EQ((*tab)["url"], "https://s.test/a");
  EXPECT_EQ((*tab)["app_key"], "com.apple.Safari");

  auto tabs = deliver(R"({"type":"tabs","tabs":[{"origin":"https://s.test","title":"S"},{"title":"x"}]})", kTabsKey);
  ASSERT_TRUE(tabs) << "the tabs-changed signal never arrived";
  EXPECT_EQ((*tabs)["tabs"], Json::parse(R"([{"origin":"https://s.test","title":"S"}])"));
  g_object_unref(connection);
}

}  // namespace
}  // namespace tt::bridge::safari
