#include "src/notify/notify.h"

#include <gtest/gtest.h>

#include <thread>

#include "framework/fake/fake_tray.h"
#include "framework/fake/fake_window.h"
#include "src/shell/popover_placement.h"
#include "tests/commands/dispatch_fixture.h"

namespace tt::notify {
namespace {

using commands::testing::ShellFixture;

fw::Json bubble(const std::string& kind, fw::Json actions = fw::Json::array()) {
  return {{"id", "mine"}, {"kind", kind}, {"title", "T " + kind}, {"body", "B"}, {"actions", actions}};
}

class Bubbles : public ::testing::Test, public ShellFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(open_store());
    app.set_monitors({{"one", {{0, 0}, {1920, 1080}}, {{0, 28}, {1920, 1052}}, scale}});
    app.set_scale(scale);
    fw::WindowOptions options;
    options.label = "notify";
    options.inner_size = {360, 64};
    options.visible = false;
    window = app.add_window(options);
    window->set_monitor(app.monitors()[0]);
    fw::TrayOptions tray;
    tray.id = "main";
    (void)app.create_tray(tray);
    app.fake_tray("main")->set_rect(fw::Rect{{1800, 0}, {40, 28}});
  }

  void TearDown() override {
    // The glide runs on a thread of its own: let it finish before the application goes.
    for (int i = 0; i < 200 && app.state<shell::NotifyGliding>()->value.load(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  std::vector<fw::Json> sent(const std::string& name) {
    std::vector<fw::Json> out;
    for (const auto& e : app.events())
      if (e.event == name) out.push_back(e.payload);
    return out;
  }

  double scale = 2;
  std::shared_ptr<fw::fake::FakeWindow> window;
};

TEST_F(Bubbles, IdsCountFromZeroAndTheCapAnnouncesWhatItPushedOut) {
  for (const char* kind : {"idle", "reminder", "idle"}) ASSERT_TRUE(call("notify", {{"bubble", bubble(kind)}}).ok);
  auto listed = call("notifications").payload;
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]["id"], "n2");
  EXPECT_EQ(listed[0]["kind"], "idle");
  EXPECT_EQ(listed[1]["id"], "n1");
  EXPECT_TRUE(sent("notification-closed").empty()) << "a replaced bubble is not announced";

  for (const char* kind : {"a", "b", "c", "d"}) ASSERT_TRUE(call("notify", {{"bubble", bubble(kind)}}).ok);
  auto closed = sent("notification-closed");
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0], (fw::Json{{"id", "n2"}, {"kind", "idle"}, {"action", nullptr}}));
  EXPECT_EQ(sent("notifications").back().size(), 5u);
}

TEST_F(Bubbles, ActionsCarryOutTheirTargetAndUnknownIdsStillSendTheList) {
  sign_in_as(false);
  fw::Json actions = {{{"id", "open"}, {"label", "Open"}, {"target", "rule: mail"}},
                      {{"id", "show"}, {"label", "Show"}, {"target", "timer"}}};
  ASSERT_TRUE(call("notify", {{"bubble", bubble("suggestion", actions)}}).ok);
  ASSERT_TRUE(call("notify", {{"bubble", bubble("conflict", actions)}}).ok);

  ASSERT_TRUE(call("notify_action", {{"id", "n0"}, {"action", "open"}}).ok);
  EXPECT_TRUE(app.fake_window("settings"));
  EXPECT_EQ(call("take_settings_goto").payload, (fw::Json{{"tab", "tracking"}, {"term", " mail"}, {"newRule", false}}));
  ASSERT_TRUE(call("notify_action", {{"id", "n1"}, {"action", "nope"}}).ok);
  auto closed = sent("notification-closed");
  ASSERT_EQ(closed.size(), 2u);
  EXPECT_EQ(closed[1], (fw::Json{{"id", "n1"}, {"kind", "conflict"}, {"action", "nope"}}));

  const auto lists = sent("notifications").size();
  ASSERT_TRUE(call("notify_dismiss", {{"id", "n0"}}).ok);
  EXPECT_EQ(sent("notification-closed").size(), 2u) << "an unknown id sends no closing event";
  EXPECT_EQ(window->is_visible().value_or(true), false) << "the empty queue hides the window";
  EXPECT_EQ(sent("notifications").size(), lists);
}

TEST_F(Bubbles, ResizeShowsTheWindowUnderTheIconOrUnderTheAttachedPopover) {
  ASSERT_TRUE(call("notify_resize", {{"height", 120}}).ok);
  EXPECT_FALSE(*window->is_visible()) << "nothing queued: nothing happens";
  ASSERT_TRUE(call("notify", {{"bubble", bubble("idle")}}).ok);
  ASSERT_TRUE(call("notify_resize", {{"height", 0.5}}).ok);
  EXPECT_FALSE(*window->is_visible());
  ASSERT_TRUE(call("notify_resize", {{"height", 120}}).ok);
  EXPECT_TRUE(*window->is_visible());
  EXPECT_EQ(window->inner_size()->height, 240u);
  // The glide may already be under way: read where the window was first put.
  const auto moves = window->positions();
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves.front().y, 28 - 28) << "a hidden window starts 28 pixels above its place";
  TearDown();
  EXPECT_EQ(window->outer_position()->y, 28) << "and glides down under the panel";

  fw::WindowOptions options;
  options.label = "main";
  options.inner_size = {400, 500};
  auto main = app.add_window(options);
  (void)main->set_position({1400, 28});
  const auto popover = *main->outer_size();
  reanchor_notify(app);
  TearDown();
  const double below = 28 + popover.height + 8;
  EXPECT_EQ(window->outer_position()->y, std::min(below, 28 + 1052 - 240.0)) << "under the popover, inside the work area";
  (void)main->hide();
  reanchor_notify(app);
  TearDown();
  EXPECT_EQ(window->outer_position()->y, 28) << "back under the icon once the popover is hidden";
}

}  // namespace
}  // namespace tt::notify
