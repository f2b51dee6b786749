#include "src/shell/session_windows.h"

#include <gtest/gtest.h>

#include "tests/commands/dispatch_fixture.h"

namespace tt::shell {
namespace {

using commands::testing::ShellFixture;

class SessionWindows : public ::testing::Test, public ShellFixture {};

TEST_F(SessionWindows, EachWindowIsCreatedOnceWithItsPageAndBroughtBackAfterwards) {
  struct Case {
    void (*open)(fw::App&);
    const char* label;
    const char* title;
    fw::LogicalSize size;
    std::optional<fw::LogicalSize> min_size;
    bool resizable;
  };
  const Case cases[] = {
      {open_welcome, "welcome", "Welcome", {420, 480}, std::nullopt, false},
      {open_get_started, "getstarted", "Get Started", {460, 540}, std::nullopt, false},
      {show_settings, "settings", "Tovarin Time Settings", {960, 700}, fw::LogicalSize{720, 560}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    c.open(app);
    auto window = app.fake_window(c.label);
    ASSERT_TRUE(window);
    const auto& options = window->options();
    EXPECT_EQ(options.page, std::string("index.html?window=") + c.label);
    EXPECT_EQ(options.title, c.title);
    EXPECT_EQ(options.inner_size, c.size);
    EXPECT_EQ(options.min_inner_size, c.min_size);
    EXPECT_EQ(options.resizable, c.resizable);
    EXPECT_TRUE(options.center);
    EXPECT_TRUE(*window->is_focused());

    // Hidden by the user, the second call shows and focuses the same window.
    ASSERT_TRUE(window->hide().ok());
    c.open(app);
    EXPECT_EQ(app.fake_window(c.label), window);
    EXPECT_TRUE(*window->is_visible());
    EXPECT_TRUE(*window->is_focused());

    // Closed by the user, the next call creates a new one.
    ASSERT_TRUE(window->close().ok());
    c.open(app);
    auto again = app.fake_window(c.label);
    ASSERT_TRUE(again);
    EXPECT_NE(again, window);
  }
}

TEST_F(SessionWindows, AWindowThatCannotBeCreatedIsSkipped) {
  app.fail_next_window("no display");
  ::testing::internal::CaptureStderr();
  open_get_started(app);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "could not open the get-started window: no display\n");
  EXPECT_FALSE(app.fake_window("getstarted"));
}

TEST_F(SessionWindows, OnboardingIsDoneOnlyForOne) {
  EXPECT_TRUE(onboarding_is_done(app));  // no store yet
  ASSERT_TRUE(open_store());
  EXPECT_FALSE(onboarding_is_done(app));
  for (const auto& [value, done] : std::vector<std::pair<const char*, bool>>{{"true", false}, {"01", false}, {"", false}, {"1", true}}) {
    ASSERT_TRUE(call("setting_set", {{"key", "onboarding_done"}, {"value", value}}).ok);
    EXPECT_EQ(onboarding_is_done(app), done) << value;
  }
}

TEST_F(SessionWindows, SessionChangesPickTheWindows) {
  ASSERT_TRUE(open_store());
  auto main = app.add_window(fw::WindowOptions{.label = "main", .visible = true});
  open_welcome(app);

  // Signed in, not onboarded: the walkthrough opens and welcome closes; main is untouched.
  sign_in_as(true);
  apply_session_state(app);
  EXPECT_TRUE(app.fake_window("getstarted"));
  EXPECT_FALSE(app.fake_window("welcome"));
  EXPECT_TRUE(*main->is_visible());

  // Onboarded: an open walkthrough stays, nothing new opens.
  ASSERT_TRUE(call("setting_set", {{"key", "onboarding_done"}, {"value", "1"}}).ok);
  ASSERT_TRUE(app.fake_window("getstarted")->close().ok());
  apply_session_state(app);
  EXPECT_FALSE(app.fake_window("getstarted"));
  EXPECT_FALSE(app.fake_window("welcome"));

  // Onboarded and signing in from welcome: the popover shows and welcome closes.
  sign_in_as(false);
  apply_session_state(app);
  EXPECT_FALSE(*main->is_visible());
  sign_in_as(true);
  apply_session_state(app);
  EXPECT_TRUE(*main->is_visible());
  EXPECT_FALSE(app.fake_window("welcome"));
  EXPECT_FALSE(app.fake_window("getstarted"));

  // Signed out: main hides and welcome comes, also to the front when it is already open.
  sign_in_as(false);
  apply_session_state(app);
  EXPECT_FALSE(*main->is_visible());
  auto welcome = app.fake_window("welcome");
  ASSERT_TRUE(welcome);
  ASSERT_TRUE(welcome->hide().ok());
  apply_session_state(app);
  EXPECT_EQ(app.fake_window("welcome"), welcome);
  EXPECT_TRUE(*welcome->is_visible());
  EXPECT_TRUE(*welcome->is_focused());
}

}  // namespace
}  // namespace tt::shell
