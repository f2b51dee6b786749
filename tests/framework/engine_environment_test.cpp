// The engine settings the application adds, and the environment of the programs it starts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "framework/engine_environment.h"

namespace tt::fw {
namespace {

bool holds(const std::vector<std::string>& texts, const std::string& text) {
  return std::ranges::find(texts, text) != texts.end();
}

bool names(const std::vector<std::string>& texts, const std::string& name) {
  for (const auto& entry : texts)
    if (entry.rfind(name + "=", 0) == 0) return true;
  return false;
}

// A setting the user made is kept, for the engine and for launched programs alike; one the
// application added reaches the engine and no launched program.
TEST(EngineEnvironment, LaunchedProgramsGetTheUsersEnvironment) {
  ::unsetenv("JSC_numberOfGCMarkers");
  ::unsetenv("JSC_useJIT");
  ::setenv("WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR", "0", 1);
  ::setenv("TT_ENGINE_TEST_OTHER", "kept", 1);
  tune_web_engine();

  EXPECT_STREQ(std::getenv("JSC_numberOfGCMarkers"), "1");
  EXPECT_STREQ(std::getenv("WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR"), "0");
  EXPECT_EQ(engine_settings_added(), (std::vector<std::string>{"JSC_numberOfGCMarkers", "JSC_useJIT"}));

  auto launched = launch_environment();
  EXPECT_FALSE(names(launched, "JSC_numberOfGCMarkers"));
  EXPECT_FALSE(names(launched, "JSC_useJIT"));
  EXPECT_TRUE(holds(launched, "WEBKIT_DISABLE_MEMORY_PRESSURE_MONITOR=0"));
  EXPECT_TRUE(holds(launched, "TT_ENGINE_TEST_OTHER=kept"));

  auto pointers = environment_pointers(launched);
  ASSERT_EQ(pointers.size(), launched.size() + 1);
  EXPECT_EQ(pointers.back(), nullptr);
}

}  // namespace
}  // namespace tt::fw
