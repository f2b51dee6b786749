#include "src/shell/window_events.h"

#include <gtest/gtest.h>

#include "tests/commands/dispatch_fixture.h"

namespace tt::shell {
namespace {

using commands::testing::ShellFixture;

class WindowEvents : public ::testing::Test, public ShellFixture {
 protected:
  void SetUp() override { ASSERT_TRUE(open_store()); }

  fw::WindowEvent deliver(fw::fake::FakeWindow& window, fw::WindowEventKind kind) {
    fw::WindowEvent event{kind};
    on_window_event(app, window, event);
    return event;
  }
};

TEST_F(WindowEvents, ClosingMainOrSettingsOnlyHidesThem) {
  for (const char* label : {"main", "settings"}) {
    auto window = app.add_window(fw::WindowOptions{.label = label});
    auto event = deliver(*window, fw::WindowEventKind::CloseRequested);
    EXPECT_TRUE(event.prevent_close) << label;
    EXPECT_FALSE(*window->is_visible()) << label;
  }
  // Other windows close as usual.
  auto welcome = app.add_window(fw::WindowOptions{.label = "welcome"});
  EXPECT_FALSE(deliver(*welcome, fw::WindowEventKind::CloseRequested).prevent_close);
}

TEST_F(WindowEvents, AnAttachedPopoverHidesOnFocusLossButADetachedOneStays) {
  auto main = app.add_window(fw::WindowOptions{.label = "main"});
  deliver(*main, fw::WindowEventKind::Unfocused);
  EXPECT_FALSE(*main->is_visible());
  auto hidden_at = app.state<BlurHide>()->last_hide.with([](auto& at) { return at; });
  EXPECT_TRUE(hidden_at && *hidden_at);

  ASSERT_TRUE(main->show().ok());
  app.state<DetachState>()->value = true;
  deliver(*main, fw::WindowEventKind::Unfocused);
  EXPECT_TRUE(*main->is_visible());
}

TEST_F(WindowEvents, WithTheEntryFormOpenThePopoverStaysUntilTheFormLosesFocus) {
  auto main = app.add_window(fw::WindowOptions{.label = "main"});
  ASSERT_TRUE(call("show_entry_form", {{"payload", "{}"}}).ok);
  auto entry = app.fake_window("entry");
  ASSERT_TRUE(entry);
  deliver(*main, fw::WindowEventKind::Unfocused);
  EXPECT_TRUE(*main->is_visible());
  deliver(*entry, fw::WindowEventKind::Unfocused);
  EXPECT_FALSE(*entry->is_visible());
  EXPECT_FALSE(*main->is_visible());
}

}  // namespace
}  // namespace tt::shell
