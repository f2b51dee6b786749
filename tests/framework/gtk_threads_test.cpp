// The GTK application's screen queries from other threads (the sliding and waiting workers ask for
// monitors), on a real X server while the main loop runs X calls under GDK's error traps.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "framework/assets.h"
#include "framework/run.h"
#include "tests/watch/x_session.h"

// Xlib last: its macros (Status, None) would clash with the headers above.
#include <gdk/gdkx.h>
#undef Status

namespace tt::fw {
namespace {

constexpr int kRounds = 400;

// Pushes and pops an error trap around an X round trip, as GDK's own property reads do.
gboolean trap_round(gpointer done) {
  GdkDisplay* display = gdk_display_get_default();
  gdk_x11_display_error_trap_push(display);
  gdk_display_sync(display);
  gdk_x11_display_error_trap_pop_ignored(display);
  return static_cast<std::atomic<bool>*>(done)->load() ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

TEST(GtkAppThreads, ScreenQueriesFromAWorkerRunOnTheMainLoop) {
  testing::XServer server;
  ASSERT_TRUE(server.up()) << "Xvfb did not start";
  const auto home = std::filesystem::temp_directory_path() / "gtk-threads-home";
  std::filesystem::create_directories(home / "runtime");
  std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);

  std::atomic<bool> done{false};
  std::atomic<int> answered{0};
  std::thread worker;
  const AssetTable no_pages;
  AppBuilder builder;
  builder.context.assets = &no_pages;
  builder.context.info = {"Threads", "1.0", "test.gtk-threads"};
  builder.args = {"gtk-threads-test"};
  builder.setup = [&](App& app) -> Status {
    g_idle_add(trap_round, &done);
    worker = std::thread([&app, &done, &answered] {
      for (int i = 0; i < kRounds; ++i) {
        const auto monitors = app.monitors();
        const auto primary = app.primary_monitor();
        if (monitors.size() == 1 && primary && primary->frame.size.width == 1280) ++answered;
      }
      done = true;
      app.post([&app] { (void)app.request_exit(0); });
    });
    return {};
  };
  EXPECT_EQ(run(std::move(builder)), 0);
  worker.join();
  EXPECT_EQ(answered.load(), kRounds);
}

}  // namespace
}  // namespace tt::fw
