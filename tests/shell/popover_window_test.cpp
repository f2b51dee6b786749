/*
 * Drives the popover, its tray toggle and the entry form against fake windows, a fake tray and a
 * fake display. Calls such as show_timer, toggle and set_form_open take only the application and
 * find their shared state registered in it, so a test prepares a case by changing that state first
 * and then checks window geometry, focus and emitted events. Positions are in physical pixels
 * while window sizes are configured in logical ones, so most expected numbers depend on the scale.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "framework/fake/fake_app.h"
#include "framework/fake/fake_tray.h"
#include "framework/fake/fake_window.h"
#include "src/commands/entry_form_commands.h"
#include "src/shell/popover_placement.h"
#include "src/shell/state.h"

namespace tt::shell {

using namespace tt::commands;
namespace {

using fw::fake::FakeApp;
using fw::fake::FakeTray;
using fw::fake::FakeWindow;

// A signed-in shell with `main` (410 x 500 logical) and the tray icon on one display.
struct Shell {
  // The display is 3024 by 1964 physical pixels, and its work area begins at y 48, below the panel
  // that holds the icon. At scale 2 the main window measures 820 by 1000 physical pixels. The
  // state must be registered before a test asks for it.
  explicit Shell(double scale = 2) {
    app.set_scale(scale);
    register_window_states(app);
    register_shell_states(app);
    // The callbacks capture this and read signed_in when called, so a test can sign out midway. It
    // also means a Shell must stay where it was constructed and not be copied.
    links->has_session = [this] { return signed_in; };
    links->onboarding_done = [] { return true; };
    links->open_welcome = [this] { ++welcomes; };
    links->reanchor_notify = [this] { ++reanchors; };
    app.manage(links);
    fw::WindowOptions options;
    options.label = "main";
    options.inner_size = {410, 500};
    options.visible = false;
    main = app.add_window(options);
    app.set_monitors({{"one", {{0, 0}, {3024, 1964}}, {{0, 48}, {3024, 1866}}, scale}});
    fw::TrayOptions tray;
    tray.id = "main";
    (void)app.create_tray(tray);
    app.fake_tray("main")->set_rect(fw::Rect{{2400, 0}, {44, 48}});
  }

  std::vector<fw::Json> events(const std::string& name) {
    std::vector<fw::Json> out;
    for (const auto& e : app.events())
      if (e.event == name) out.push_back(e.payload);
    return out;
  }

  FakeApp app;
  std::shared_ptr<PopoverLinks> links = std::make_shared<PopoverLinks>();
  std::shared_ptr<FakeWindow> main;
  bool signed_in = true;
  int welcomes = 0;
  int reanchors = 0;
};

TEST(ShowTimer, PlacesMainUnderTheIconAndAnnouncesIt) {
  Shell s;
  show_timer(s.app);
  // The icon's centre is 2400 + 44 / 2 = 2422, and half the window's 820 pixels is 410, so the
  // left edge lands at 2012.
  EXPECT_EQ(*s.main->outer_position(), (fw::Position{2012, 48}));
  EXPECT_TRUE(*s.main->is_visible());
  EXPECT_TRUE(*s.main->is_focused());
  // The caret offset is logical and measured from the right edge: (2012 + 820 - 2422) / 2 = 205.
  EXPECT_EQ(s.events("anchor-right"), std::vector<fw::Json>{205.0});
  EXPECT_EQ(s.events("window-shown").size(), 1u);
  EXPECT_EQ(s.reanchors, 1);

  // Detached: shown where it stands.
  s.app.state<DetachState>()->value = true;
  (void)s.main->set_position({10, 10});
  show_timer(s.app);
  EXPECT_EQ(*s.main->outer_position(), (fw::Position{10, 10}));
}

// The old position 5, 6 must not survive. The right edge goes to 3024 - 16 = 3008, which puts the
// left edge at 2188.
TEST(ShowTimer, WithoutATrayRectangleOrAClickOpensUnderTheRightEndOfThePanel) {
  Shell s;  // 3024 wide, the panel the top 48 pixels
  s.app.fake_tray("main")->set_rect(std::nullopt);
  (void)s.main->set_position({5, 6});
  show_timer(s.app);
  const auto at = *s.main->outer_position();
  EXPECT_EQ(at.y, 48);
  EXPECT_EQ(at.x + static_cast<std::int32_t>(s.main->outer_size()->width), 3024 - 16) << "8 logical pixels from the edge";
  EXPECT_TRUE(*s.main->is_visible());
}

TEST(ShowTimer, AHostThatReportsOnlyTheClickOpensThePopoverUnderThePanelAtTheClick) {
  Shell s;  // the panel is the top 48 pixels, outside the work area
  s.app.fake_tray("main")->set_rect(std::nullopt);
  // The click supplies only the horizontal centre. Its y of 12 lies inside the panel, so the
  // window still opens at 48, the top of the work area.
  s.app.state<ClickPoint>()->point.with([](auto& p) { p = PhysicalPoint{2000, 12}; });
  show_timer(s.app);
  const auto at = *s.main->outer_position();
  const auto size = *s.main->outer_size();
  EXPECT_EQ(at.y, 48);
  EXPECT_EQ(at.x + static_cast<std::int32_t>(size.width) / 2, 2000);
}

TEST(Toggle, ATrayClickRightAfterABlurHideKeepsThePopoverClosedOnce) {
  Shell s;
  toggle(s.app);
  EXPECT_TRUE(*s.main->is_visible());
  // Focus loss hides it and stamps the guard; the click's own toggle then leaves it hidden.
  (void)s.main->hide();
  // Clicking the icon takes focus from the popover first, which hides it. Without this stamp the
  // same click's toggle would find it hidden and open it again.
  mark_blur_hide(s.app);
  toggle(s.app);
  EXPECT_FALSE(*s.main->is_visible());
  // The stamp was used up: the next toggle opens it.
  toggle(s.app);
  EXPECT_TRUE(*s.main->is_visible());
  toggle(s.app);
  EXPECT_FALSE(*s.main->is_visible());
}

// An intact stamp would keep the popover closed, as in the test above. After the callback throws,
// the stamp can no longer hold it back, so a broken guard costs one extra opening and not an
// unreachable popover.
TEST(Toggle, ABrokenGuardStillShowsAndSignedOutOpensTheWelcome) {
  Shell s;
  auto blur = s.app.state<BlurHide>();
  mark_blur_hide(s.app);
  try {
    (void)blur->last_hide.with([](auto&) -> bool { throw std::runtime_error("holder failed"); });
  } catch (const std::runtime_error&) {
  }
  toggle(s.app);
  EXPECT_TRUE(*s.main->is_visible());

  (void)s.main->hide();
  s.signed_in = false;
  toggle(s.app);
  EXPECT_EQ(s.welcomes, 1);
  EXPECT_FALSE(*s.main->is_visible());
}

TEST(Toggle, DetachedUnfocusedComesToTheFront) {
  Shell s;
  s.app.state<DetachState>()->value = true;
  (void)s.main->show();
  toggle(s.app);  // visible but not focused
  EXPECT_TRUE(*s.main->is_focused());
  EXPECT_TRUE(*s.main->is_visible());
  toggle(s.app);  // focused now: hides
  EXPECT_FALSE(*s.main->is_visible());
}

// The payload is kept as text: the second one has a space after a comma that must come back
// unchanged. A new window reads its payload itself, so entry:open is sent only when an existing
// window gets another one. Hiding the form clears the payload, whereas reading does not.
TEST(EntryForm, PayloadIsKeptExactlyAndTheWindowReused) {
  Shell s;
  const std::string first = R"({"day":"2025-06-15","isToday":true,"initial":null})";
  const std::string second = R"({"day":"2025-06-14", "isToday":false,"initial":{"seconds":60}})";
  show_entry_form(s.app, first);
  auto entry = s.app.fake_window("entry");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->options().page, "index.html?window=entry");
  EXPECT_FALSE(entry->options().resizable);
  EXPECT_TRUE(*entry->is_visible());
  EXPECT_EQ(s.main->children(), std::vector<std::string>{"entry"});
  EXPECT_TRUE(s.events("entry:open").empty());
  EXPECT_EQ(entry_form_payload(s.app), first);

  show_entry_form(s.app, second);
  EXPECT_EQ(s.app.fake_window("entry"), entry);
  EXPECT_EQ(s.events("entry:open").size(), 1u);
  EXPECT_EQ(entry_form_payload(s.app), second);
  EXPECT_EQ(entry_form_payload(s.app), second);  // reading keeps it

  hide_entry_form(s.app);
  EXPECT_EQ(entry_form_payload(s.app), std::nullopt);
  EXPECT_FALSE(*entry->is_visible());
  EXPECT_TRUE(*s.main->is_focused());
}

TEST(EntryForm, StandsBesideThePopoverAndReappearsWithIt) {
  Shell s;
  show_timer(s.app);
  show_entry_form(s.app, "{}");
  auto entry = s.app.fake_window("entry");
  // The form is 340 logical pixels wide, 680 physical, and its right edge touches the popover's
  // left edge at 2012. Its height matches the popover's 1000.
  EXPECT_EQ(*entry->outer_position(), (fw::Position{2012 - 680, 48}));
  EXPECT_EQ(*entry->outer_size(), (fw::Size{680, 1000}));
  (void)entry->hide();
  (void)s.main->hide();
  show_timer(s.app);
  EXPECT_TRUE(*entry->is_visible());
  EXPECT_TRUE(*entry->is_focused());
}

// Without main nothing is stored. When only the creation fails, the payload stays and the error
// goes to stderr.
TEST(EntryForm, NothingWithoutMainAndAFailedCreationKeepsThePayload) {
  FakeApp bare;
  register_window_states(bare);
  show_entry_form(bare, "x");
  EXPECT_EQ(entry_form_payload(bare), std::nullopt);

  Shell s;
  s.app.fail_next_window("no display");
  testing::internal::CaptureStderr();
  show_entry_form(s.app, "kept");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "could not open the entry form window: no display\n");
  EXPECT_EQ(entry_form_payload(s.app), "kept");
  EXPECT_FALSE(s.app.window("entry"));
}

TEST(EntryLink, IsTakenOnce) {
  Shell s;
  (void)s.app.state<PendingLink>()->link.with([](auto& l) { l = R"({"day":"2025-06-01"})"; });
  EXPECT_EQ(take_entry_link(s.app), R"({"day":"2025-06-01"})");
  EXPECT_EQ(take_entry_link(s.app), std::nullopt);
}

TEST(FormGutter, WidensOnceAndNarrowsBackByTheSameAmount) {
  for (double scale : {1.5, 1.25}) {
    Shell s(scale);
    s.app.state<DetachState>()->value = true;
    (void)s.main->set_position({1000, 100});
    const auto before = *s.main->outer_size();
    // The gutter is 160 logical pixels, so 160 * 1.5 = 240 and 160 * 1.25 = 200. A second opening
    // returns 160 again but must not widen the window twice.
    const double gutter = scale == 1.5 ? 240 : 200;
    EXPECT_EQ(set_form_open(s.app, true), 160);
    EXPECT_EQ(set_form_open(s.app, true), 160);
    EXPECT_EQ(s.main->outer_size()->width, before.width + gutter) << scale;
    // Detached: the right edge stays where it was.
    EXPECT_EQ(s.main->outer_position()->x, 1000 - gutter);
    // The window's own resize leaves a time in the guard.
    EXPECT_TRUE(s.app.state<ResizeGuard>()->last_change.with([](auto& at) { return at.has_value(); }).value());
    set_form_open(s.app, false);
    EXPECT_EQ(*s.main->outer_size(), before);
    EXPECT_EQ(*s.main->outer_position(), (fw::Position{1000, 100}));
  }
  EXPECT_EQ(form_gutter(), 160);
}

// The gutter of 320 physical pixels is added on the left: x is 2012 - 320 = 1692 and the width 820
// + 320 = 1140. The right edge stays at 2832, so the caret offset is still 205.
TEST(FormGutter, AttachedFollowsTheAnchorAndPointsTheCaretAgain) {
  Shell s;
  set_form_open(s.app, true);
  EXPECT_EQ(*s.main->outer_position(), (fw::Position{1692, 48}));
  EXPECT_EQ(s.main->outer_size()->width, 1140u);
  EXPECT_EQ(s.events("anchor-right"), std::vector<fw::Json>{205.0});
}

}  // namespace
}  // namespace tt::shell
