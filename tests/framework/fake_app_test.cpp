/*
 * Checks the fake application that stands in for a real one: its tasks and events, its windows and
 * its shortcuts. The tests act through the ordinary calls and use the fake_ accessors to script
 * failures and key presses.
 */
#include <gtest/gtest.h>

#include "framework/fake/fake_app.h"

namespace tt::fw {
namespace {

TEST(FakeApp, PostedTasksRunInOrderAndListenersHearEvents) {
  fake::FakeApp app;
  std::vector<std::string> order;
  app.listen("session-changed", [&](const Json&) { order.push_back("heard"); });
  app.post([&] { order.push_back("first"); });
  (void)app.emit("session-changed", nullptr);
  app.post([&] { order.push_back("last"); });
  app.drain();
  // An event keeps its place among the posted tasks: it does not overtake "first", nor wait for
  // "last".
  EXPECT_EQ(order, (std::vector<std::string>{"first", "heard", "last"}));
}

TEST(FakeApp, WindowsByLabelAndScriptedFailures) {
  fake::FakeApp app;
  app.set_scale(2);
  auto created = app.create_window({.label = "welcome", .inner_size = {420, 480}});
  ASSERT_TRUE(created);
  EXPECT_FALSE(app.create_window({.label = "welcome"}));
  // At scale 2 the logical 420 x 480 becomes 840 x 960 physical pixels.
  EXPECT_EQ((*created)->inner_size().value_or(Size{}), (Size{840, 960}));
  app.fake_window("welcome")->make_fail("show", "no display");
  EXPECT_EQ((*created)->show().error(), "no display");
  ASSERT_TRUE((*created)->close());
  EXPECT_EQ(app.window("welcome"), nullptr);
  EXPECT_TRUE(app.create_window({.label = "welcome"}));  // a closed window's label is free again
  // The next label is unused, so the error can only be the scripted one.
  app.fail_next_window("refused");
  EXPECT_EQ(app.create_window({.label = "settings"}).error(), "refused");
}

TEST(FakeApp, ShortcutsAreTheSameWhateverTheSpelling) {
  fake::FakeApp app;
  int presses = 0;
  ASSERT_TRUE(app.shortcuts().register_shortcut("Ctrl+Alt+T", [&](ShortcutState s) { presses += s == ShortcutState::Pressed; }));
  EXPECT_TRUE(app.shortcuts().is_registered(" ctrl + alt + t "));
  // The same keys in another order, with KeyT for T, count as a duplicate.
  EXPECT_FALSE(app.shortcuts().register_shortcut("alt+ctrl+KeyT", [](ShortcutState) {}));
  EXPECT_TRUE(app.fake_shortcuts().press("Ctrl+Alt+T", ShortcutState::Pressed));
  EXPECT_TRUE(app.fake_shortcuts().press("Ctrl+Alt+T", ShortcutState::Released));
  EXPECT_EQ(presses, 1);
  // Refused as CmdOrCtrl but tried as Ctrl: both spell the same shortcut here.
  app.fake_shortcuts().refuse("CmdOrCtrl+Shift+E");
  EXPECT_FALSE(app.shortcuts().register_shortcut("Ctrl+Shift+E", [](ShortcutState) {}));
  EXPECT_FALSE(app.shortcuts().register_shortcut("Ctrl++E", [](ShortcutState) {}));
}

}  // namespace
}  // namespace tt::fw
