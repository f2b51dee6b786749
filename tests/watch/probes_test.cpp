/*
 * Feeds hand-made windows and scripted platform answers to the probe functions and compares the
 * results. The first test is a table around foreground_of, which takes the window and the
 * program's own process id as arguments and so needs no platform state. The second changes the
 * platform fakes between questions to the same backends, so the order of its lines matters.
 */
#include "src/watch/probes.h"

#include <gtest/gtest.h>

#include "platform/fake/sensing_fake.h"

namespace tt::watch {
namespace {

// The key is the application id, or the name when the id is empty; with neither, the window is
// dropped. A window whose process id equals self is dropped even though it has both. A known
// browser's id is swapped for its bundle identifier, so "chromium" becomes
// "org.chromium.Chromium".
TEST(ForegroundRules, WhatIsRecordedOfTheFrontWindow) {
  struct Case {
    const char* what;
    std::optional<platform::FrontWindow> window;
    std::optional<Foreground> expected;
  };
  const std::int64_t self = 777;
  const Case cases[] = {
      {"nothing in front", std::nullopt, std::nullopt},
      {"this program", platform::FrontWindow{self, "/opt/tt/tovarin-time", "tovarin", "Tovarin Time", "x"}, std::nullopt},
      {"an application id", platform::FrontWindow{10, "/usr/bin/gedit", "org.gnome.gedit", "Text Editor", "a.txt"},
       Foreground{"org.gnome.gedit", "Text Editor", "a.txt"}},
      {"no id: the name serves as key", platform::FrontWindow{10, "", "", "Notes", ""}, Foreground{"Notes", "Notes", ""}},
      {"neither id nor name", platform::FrontWindow{10, "/usr/bin/x", "", "", "t"}, std::nullopt},
      {"an id without a name", platform::FrontWindow{10, "", "tool", "", ""}, Foreground{"tool", "", ""}},
      {"a browser of the table: its bundle identifier",
       platform::FrontWindow{10, "/usr/lib/chromium/chromium", "chromium", "Chromium", "Docs"},
       Foreground{"org.chromium.Chromium", "Chromium", "Docs"}},
  };
  for (const auto& c : cases) EXPECT_EQ(foreground_of(c.window, self), c.expected) << c.what;
}

TEST(ProbeAnswers, PermissionSupportAndIdleSeconds) {
  EXPECT_EQ(permission_json(false).dump(), R"({"titles":false})");
  const auto backends = platform::fake::backends();
  platform::fake::set_display(true);
  EXPECT_EQ(support(backends).dump(), R"({"foreground":true,"titles":true,"input":true})");
  platform::fake::set_display(false);
  EXPECT_EQ(support(backends).dump(), R"({"foreground":false,"titles":false,"input":false})");
  platform::fake::set_idle_seconds(12.9);
  // The fraction is cut off, not rounded: 12.9 gives 12. A negative reading means no answer and
  // becomes JSON null, not 0.
  EXPECT_EQ(idle_seconds(backends), 12);
  platform::fake::set_idle_seconds(-1);
  EXPECT_TRUE(idle_seconds(backends).is_null());
  platform::fake::set_running_apps({"Editor", "Terminal"});
  EXPECT_EQ(open_apps(backends), (std::vector<std::string>{"Editor", "Terminal"}));
}

}  // namespace
}  // namespace tt::watch
