#include "src/shell/window_events.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "framework/fake/fake_tray.h"
#include "src/shell/popover_placement.h"
#include "src/shell/tray/tray_items.h"
#include "src/shell/tray/tray_menu.h"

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

namespace tt::shell {
namespace {

// An attached popover (400 x 500 physical) at its anchor under the icon at (1800, 0, 40, 28).
class Detaching : public ::testing::Test, public commands::testing::ShellFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(open_store());
    sign_in_as(true);
    ASSERT_TRUE(db->with([](db::Connection& c) { return db::meta_set(c, "setting:onboarding_done", "1"); }));
    app.set_monitors({{"one", {{0, 0}, {1920, 1080}}, {{0, 28}, {1920, 1052}}, 1}});
    main = app.add_window(fw::WindowOptions{.label = "main", .inner_size = {400, 500}});
    ASSERT_TRUE(build_tray(app).ok());
    app.fake_tray("main")->set_rect(fw::Rect{{1800, 0}, {40, 28}});
    anchor = *tray_anchor(app, 400, 500, true, 0, 1);
    (void)main->set_position({placement::to_position(anchor.x), placement::to_position(anchor.y)});
  }
  void TearDown() override { settle(); }

  // Waits for the settle worker and the slide, then runs what they posted.
  void settle() {
    for (int i = 0; i < 400 && (app.state<SnapPending>()->value.load() || app.state<Sliding>()->value.load()); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    app.drain();
  }
  void move_to(double x, double y) {
    (void)main->set_position({placement::to_position(x), placement::to_position(y)});
    fw::WindowEvent event{fw::WindowEventKind::Moved};
    event.position = *main->outer_position();
    on_window_event(app, *main, event);
  }
  bool detached() { return app.state<DetachState>()->value.load(); }
  // Forgets the program's own last move, as if it were long ago.
  void no_recent_slide() {
    app.state<OwnChanges>()->own_move.with([](auto& at) { at.reset(); });
  }

  std::shared_ptr<fw::fake::FakeWindow> main;
  placement::Anchor anchor;
};

TEST_F(Detaching, FortyEightPixelsKeepItAttachedFortyNineDetachAndBackWithinSlidesHome) {
  move_to(anchor.x + 48, anchor.y);
  EXPECT_FALSE(detached());
  settle();
  EXPECT_EQ(main->outer_position()->x, placement::to_position(anchor.x)) << "slid back onto the anchor";
  no_recent_slide();

  move_to(anchor.x - 49, anchor.y);
  EXPECT_TRUE(detached());
  settle();
  EXPECT_TRUE(main->decorated()) << "framed once the button is up";
  EXPECT_EQ(main->outer_position()->x, placement::to_position(anchor.x - 49)) << "a detached popover stays put";
  no_recent_slide();

  move_to(anchor.x - 10, anchor.y + 20);
  EXPECT_FALSE(detached());
  settle();
  EXPECT_FALSE(main->decorated());
  EXPECT_EQ(*main->outer_position(), (fw::Position{placement::to_position(anchor.x), placement::to_position(anchor.y)}));
}

TEST_F(Detaching, LateMovesAfterAResizeOrASlideNeverDetach) {
  fw::WindowEvent resized{fw::WindowEventKind::Resized};
  resized.size = {420, 500};
  on_window_event(app, *main, resized);
  settle();
  no_recent_slide();
  (void)app.state<ResizeGuard>()->last_change.with([](auto& at) { at = std::chrono::steady_clock::now(); });
  move_to(anchor.x - 300, anchor.y);
  EXPECT_FALSE(detached()) << "within 400 ms of a size change";

  (void)app.state<ResizeGuard>()->last_change.with([](auto& at) { at.reset(); });
  app.state<OwnChanges>()->own_move.with([](auto& at) { at = std::chrono::steady_clock::now(); });
  move_to(anchor.x - 300, anchor.y);
  EXPECT_FALSE(detached()) << "a move the slide caused, arriving after it ended";
}

TEST_F(Detaching, ResizesSaveTheLogicalSizeButNotTheOnesTheProgramMade) {
  fw::WindowEvent resized{fw::WindowEventKind::Resized};
  resized.size = {500, 620};
  on_window_event(app, *main, resized);
  EXPECT_EQ(meta("setting:window_w"), "500");
  EXPECT_EQ(meta("setting:window_h"), "620");
  app.state<OwnChanges>()->size.with([](auto& s) { s = fw::Size{660, 620}; });
  resized.size = {660, 620};
  on_window_event(app, *main, resized);
  EXPECT_EQ(meta("setting:window_w"), "500") << "the gutter's own resize is not the user's size";
  resized.size = {510, 620};
  on_window_event(app, *main, resized);
  EXPECT_EQ(meta("setting:window_w"), "510");
}

TEST_F(Detaching, TheTrayItemDetachesAtOnceAndBringsItBack) {
  auto item = app.state<TrayItems>()->detach;
  app.click_menu("detach");
  EXPECT_TRUE(detached());
  EXPECT_TRUE(main->decorated());
  EXPECT_TRUE(*item->is_checked());
  EXPECT_TRUE(*main->is_visible());
  move_to(anchor.x, anchor.y + 20);
  EXPECT_TRUE(detached()) << "the move the new frame caused does not attach it again";
  (void)main->set_position({300, 300});
  app.click_menu("detach");
  EXPECT_FALSE(detached());
  EXPECT_FALSE(*item->is_checked());
  EXPECT_FALSE(main->decorated());
  settle();
  for (int i = 0; i < 100 && main->outer_position()->x == 300; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  settle();
  EXPECT_EQ(*main->outer_position(), (fw::Position{placement::to_position(anchor.x), placement::to_position(anchor.y)}));
  sign_in_as(false);
  app.click_menu("detach");
  EXPECT_FALSE(detached()) << "nobody signed in: nothing";
}

}  // namespace
}  // namespace tt::shell
