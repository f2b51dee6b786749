/*
 * Runs the application's setup against fakes and a real store file in the fixture's folder, then
 * exercises what it wired together: shortcuts, tray menu, tray clicks, session events and
 * quitting. Stored settings and the session decide which window opens, so a test calls preset and
 * sign_in_as before run_setup when the start itself depends on them. Later steps go through
 * commands, menu clicks or emitted events, and their effect is read back from the same
 * application.
 */
#include "src/shell/setup.h"

#include <gtest/gtest.h>

#include <fstream>

#include "src/shell/popover_placement.h"
#include "src/shell/tray/tray_items.h"
#include "src/shell/tray/tray_menu.h"
#include "tests/commands/dispatch_fixture.h"

namespace tt::shell {
namespace {

using commands::testing::ShellFixture;

class Setup : public ::testing::Test, public ShellFixture {
 protected:
  // The configured windows exist before setup runs.
  void SetUp() override {
    // Both windows start hidden, so a visible main later in a test was shown by the code under
    // test.
    main = app.add_window(fw::WindowOptions{.label = "main", .visible = false});
    app.add_window(fw::WindowOptions{.label = "notify", .visible = false});
  }

  // Writes settings into the store file before setup opens it.
  void preset(std::initializer_list<std::pair<const char*, const char*>> values) {
    // Uses its own connection, separate from the one setup opens. Keys here carry the setting:
    // prefix, which the setting_get and setting_set commands leave out. A failed assertion only
    // returns from this helper and does not end the calling test.
    auto connection = db::open(folder / "time.sqlite");
    ASSERT_TRUE(connection.ok()) << connection.error();
    for (const auto& [key, value] : values) ASSERT_TRUE(db::meta_set(*connection, key, value).ok());
  }

  // The workers would outlive the fake application: the test records when they would start.
  Status run_setup() {
    // The callback stands in for starting the workers and records whether the tray already existed
    // at that moment. Both flags stay false if setup fails before reaching it.
    return setup(app, backends, [this](fw::App&, const platform::Backends&) { background_started_after_tray = app.fake_tray("main") != nullptr; started = true; });
  }

  std::shared_ptr<fw::fake::FakeWindow> main;
  bool started = false;
  bool background_started_after_tray = false;
};

TEST_F(Setup, FirstLaunchRegistersEverythingAndOpensWelcome) {
  sign_in_as(false);
  ASSERT_TRUE(run_setup().ok());

  EXPECT_TRUE(app.state<db::Db>());
  // The shell looks these states up by type at run time, so one that was never registered would be
  // missed only when a click or command needs it.
  EXPECT_TRUE(app.state<DetachState>() && app.state<ResizeGuard>() && app.state<BlurHide>() &&
              app.state<SnapPending>() && app.state<FormGutter>() && app.state<EntryPayload>() &&
              app.state<PendingLink>() && app.state<Sliding>() && app.state<NotifyGliding>() &&
              app.state<ClickPoint>() && app.state<PendingGoto>() && app.state<Queue>() && app.state<Waiting>() &&
              app.state<UpdateInstalled>() && app.state<TrayItems>() && app.state<TrayMenu>() &&
              app.state<PopoverLinks>());
  EXPECT_TRUE(std::filesystem::exists(folder / "time.sqlite"));
  EXPECT_TRUE(started);
  // The workers start before the tray is created. Read it together with the started check, because
  // the flag is also false when they never start.
  EXPECT_FALSE(background_started_after_tray);

  // These are the shortcuts used when no setting names another. The empty error settings below
  // confirm that both registrations succeeded.
  EXPECT_TRUE(app.fake_shortcuts().is_registered("Ctrl+Alt+T"));
  EXPECT_TRUE(app.fake_shortcuts().is_registered("CmdOrCtrl+Shift+E"));
  EXPECT_EQ(call("setting_get", {{"key", "hotkey_error"}}).payload, "");
  EXPECT_EQ(call("setting_get", {{"key", "show_hotkey_error"}}).payload, "");
  EXPECT_EQ(app.activation_policy(), fw::ActivationPolicy::Accessory);
  EXPECT_TRUE(app.fake_window("welcome"));
  EXPECT_FALSE(app.fake_window("getstarted"));
  EXPECT_FALSE(*main->is_visible());  // the popover is not shown at start

  auto tray = app.fake_tray("main");
  ASSERT_TRUE(tray);
  EXPECT_FALSE(tray->menu_on_left_click());
  EXPECT_FALSE(tray->icon_png().empty());
  // Nobody signed in: the items that need a session are disabled.
  EXPECT_FALSE(*app.state<TrayItems>()->detach->is_enabled());
  EXPECT_FALSE(*app.state<TrayItems>()->refresh->is_enabled());
  EXPECT_FALSE(*app.state<TrayItems>()->add_rule->is_enabled());
}

// A stored hotkey replaces the default instead of adding to it, so Ctrl+Alt+T must be free. The
// value 1 for dock_icon selects the regular activation policy, and the size applies because both
// width and height are present.
TEST_F(Setup, ASignInWithoutOnboardingOpensTheWalkthroughAndStoredValuesApply) {
  preset({{"setting:dock_icon", "1"},
          {"setting:window_w", "410"},
          {"setting:window_h", "620"},
          {"setting:hotkey", "Ctrl+Alt+K"}});
  sign_in_as(true);
  ASSERT_TRUE(run_setup().ok());
  EXPECT_TRUE(app.fake_window("getstarted"));
  EXPECT_FALSE(app.fake_window("welcome"));
  EXPECT_EQ(app.activation_policy(), fw::ActivationPolicy::Regular);
  EXPECT_EQ(*main->inner_size(), (fw::Size{410, 620}));
  EXPECT_TRUE(app.fake_shortcuts().is_registered("Ctrl+Alt+K"));
  EXPECT_FALSE(app.fake_shortcuts().is_registered("Ctrl+Alt+T"));
}

// A width without a height is ignored, which leaves main at its earlier size. The dock icon
// setting counts as on only for 1, so the text true keeps the accessory policy.
TEST_F(Setup, OnboardedUsersGetNoWindowAndHalfASizeRestoresNothing) {
  preset({{"setting:onboarding_done", "1"}, {"setting:window_w", "410"}, {"setting:dock_icon", "true"}});
  const auto before = *main->inner_size();
  sign_in_as(true);
  ASSERT_TRUE(run_setup().ok());
  EXPECT_FALSE(app.fake_window("getstarted"));
  EXPECT_FALSE(app.fake_window("welcome"));
  EXPECT_EQ(*main->inner_size(), before);
  EXPECT_EQ(app.activation_policy(), fw::ActivationPolicy::Accessory);
}

TEST_F(Setup, ARefusedShortcutIsLoggedAndTheOtherStillRegisters) {
  // The refusal must be in place before setup, which registers the shortcuts. It is reported on
  // stderr and does not make setup fail.
  app.fake_shortcuts().refuse("Ctrl+Alt+T");
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(run_setup().ok());
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("global hotkey Ctrl+Alt+T could not be registered: "), std::string::npos) << errors;
  EXPECT_TRUE(app.fake_shortcuts().is_registered("CmdOrCtrl+Shift+E"));
}

// SQLite rejects the text file, and setup returns that error before it registers the store, starts
// the workers, creates the tray or opens a window. A failed start therefore leaves no half-working
// shell behind.
TEST_F(Setup, AStoreThatCannotBeOpenedStopsBeforeTheTray) {
  std::ofstream(folder / "time.sqlite") << "this is not a database, it is a text file long enough to be read";
  auto failed = run_setup();
  ASSERT_FALSE(failed.ok());
  EXPECT_NE(failed.error().find("file is not a database"), std::string::npos) << failed.error();
  EXPECT_FALSE(app.fake_tray("main"));
  EXPECT_FALSE(app.state<db::Db>());
  EXPECT_FALSE(app.fake_window("welcome"));
  EXPECT_FALSE(started);
}

TEST_F(Setup, SessionChangesReachTheShell) {
  sign_in_as(false);
  ASSERT_TRUE(run_setup().ok());
  // Closing welcome first shows that the walkthrough comes from the event and not from the start.
  ASSERT_TRUE(app.fake_window("welcome")->close().ok());
  sign_in_as(true);
  ASSERT_TRUE(app.emit("session-changed", nullptr).ok());
  // The handler's work is queued, so the windows can be checked only after the queue has been
  // drained.
  app.drain();
  EXPECT_TRUE(app.fake_window("getstarted"));
  // A session alone is not enough for this item: onboarding must be done too, as the next test
  // shows with both in place.
  EXPECT_FALSE(*app.state<TrayItems>()->refresh->is_enabled());  // not onboarded yet
}

TEST_F(Setup, TrayMenuItemsAndClicks) {
  sign_in_as(true);
  preset({{"setting:onboarding_done", "1"}});
  ASSERT_TRUE(run_setup().ok());
  auto tray = app.fake_tray("main");
  ASSERT_TRUE(tray);
  std::vector<std::string> texts;
  for (const auto& item : tray->menu()->items())
    texts.push_back(std::static_pointer_cast<fw::fake::FakeMenuItem>(item)->spec().text);
  // The comparison covers the order as well as the texts, so a new or moved item has to be entered
  // here.
  EXPECT_EQ(texts, (std::vector<std::string>{"Show / hide", "Detach Window", "Add tracking rule\u2026",
                                             "Refresh projects and activities", "Settings\u2026", "Help", "",
                                             "Quit Tovarin Time"}));
  EXPECT_TRUE(*app.state<TrayItems>()->refresh->is_enabled());

  // A left click records the point and shows the popover; a press alone does nothing.
  app.tray_event("main", fw::TrayEvent{fw::TrayEventKind::Click, fw::MouseButton::Left, fw::ButtonState::Down, 500, 10});
  EXPECT_FALSE(*main->is_visible());
  app.tray_event("main", fw::TrayEvent{fw::TrayEventKind::Click, fw::MouseButton::Left, fw::ButtonState::Up, 500, 10});
  EXPECT_TRUE(*main->is_visible());
  auto point = app.state<ClickPoint>()->point.with([](auto& p) { return p; });
  ASSERT_TRUE(point && *point);
  EXPECT_EQ((*point)->x, 500);

  app.click_menu("help");
  EXPECT_EQ(app.fake_opener().opened().back(), std::string(TOVARIN_SERVICE_ORIGIN) + "/docs/desktop");

  app.click_menu("add-rule");
  EXPECT_TRUE(app.fake_window("settings"));
  // The menu item opens the settings window and leaves a destination for it to collect. The first
  // take empties it, so reopening settings later does not jump to a new rule again.
  auto go_to = call("take_settings_goto");
  EXPECT_EQ(go_to.payload, (fw::Json{{"tab", "tracking"}, {"term", nullptr}, {"newRule", true}}));
  EXPECT_TRUE(call("take_settings_goto").payload.is_null());

  app.click_menu("refresh");
  EXPECT_EQ(app.events().back().event, "refresh-picker");

  EXPECT_FALSE(app.exit_status().has_value());
  // The exit status is still empty before this click, so the 0 can only come from the quit item.
  app.click_menu("quit");
  EXPECT_EQ(app.exit_status(), 0);
}

TEST_F(Setup, StopSquareStopsOnlyWhereTheHostToldWhereTheClickFell) {
  sign_in_as(true);
  preset({{"setting:onboarding_done", "1"}});
  ASSERT_TRUE(run_setup().ok());
  ASSERT_TRUE(call("tray_text", {{"text", "1.25"}, {"running", true}}).ok);
  // The width is read after tray_text has drawn the running timer, because the hit positions below
  // are relative to that image.
  const double shown = app.fake_tray("main")->title_image().width;
  auto click = [&](std::optional<fw::TitleHit> hit) {
    app.tray_event("main", fw::TrayEvent{fw::TrayEventKind::Click, fw::MouseButton::Left, fw::ButtonState::Up, 500, 10, hit});
  };
  auto stops = [&] {
    const auto events = app.events();
    return std::count_if(events.begin(), events.end(), [](const auto& e) { return e.event == "tray-stop"; });
  };

  // A hit 8 from the left falls on the stop square, while one 4 before the right edge falls beside
  // it. The counts are totals, so the later expectation of 1 means that no further stop was sent.
  click(fw::TitleHit{8, shown});
  EXPECT_EQ(stops(), 1);
  EXPECT_FALSE(*main->is_visible()) << "a stop neither opens nor closes the popover";
  click(fw::TitleHit{shown - 4, shown});
  EXPECT_TRUE(*main->is_visible()) << "beside the square the click toggles";
  // The popover was open after the previous click, so this toggle hides it. An unknown position
  // must never stop a timer.
  click(std::nullopt);
  EXPECT_EQ(stops(), 1) << "without a position inside the item a click is a miss";
  EXPECT_FALSE(*main->is_visible());
  ASSERT_TRUE(call("tray_text", {{"text", "1.25"}, {"running", false}}).ok);
  // The width is read again because the image was redrawn without a running timer. The same offset
  // of 8 now sends no stop.
  click(fw::TitleHit{8, static_cast<double>(app.fake_tray("main")->title_image().width)});
  EXPECT_EQ(stops(), 1) << "no stop square while no timer runs";
}

TEST_F(Setup, QuitWhoseRequestCannotReachTheLoopStillStopsTheTimer) {
  ASSERT_TRUE(run_setup().ok());
  ASSERT_TRUE(call("setting_set", {{"key", "stop_on_quit"}, {"value", "1"}}).ok);
  ASSERT_TRUE(call("entry_save", {{"entry", {{"id", "01J000000000000000000000P1"}, {"project_id", "p"},
                                              {"spent_on", "2026-12-21"}, {"started_at", 1766300000}}}}).ok);
  // With the loop ended, the exit request can no longer be delivered. The quit must still stop the
  // timer itself and hand status 0 to the callback, or the entry would go on running in the store.
  app.end_loop();
  std::optional<int> ended;
  quit(app, [&](int status) { ended = status; });
  EXPECT_EQ(ended, 0);
  EXPECT_TRUE(call("entries_running").payload.empty());
}

TEST_F(Setup, QuittingStopsTheRunningPrimaryTimerOnlyWhenAsked) {
  ASSERT_TRUE(run_setup().ok());
  const fw::Json primary = {{"id", "01J000000000000000000000P1"}, {"project_id", "p"}, {"spent_on", "2026-12-21"},
                            {"started_at", 1766300000}};
  // The copy differs only in its id and in parallel being 1, so any difference in treatment comes
  // from that field.
  fw::Json parallel = primary;
  parallel["id"] = "01J000000000000000000000P2";
  parallel["parallel"] = 1;
  ASSERT_TRUE(call("entry_save", {{"entry", primary}}).ok);
  ASSERT_TRUE(call("entry_save", {{"entry", parallel}}).ok);

  // Both entries are still running after this call, since stopping on quit has to be switched on
  // first.
  on_exit_request(app);  // setting absent: the timer keeps running
  EXPECT_EQ(call("entries_running").payload.size(), 2u);

  ASSERT_TRUE(call("setting_set", {{"key", "stop_on_quit"}, {"value", "1"}}).ok);
  app.click_menu("quit");
  EXPECT_EQ(app.exit_status(), 0);
  on_exit_request(app);
  auto running = call("entries_running").payload;
  // Only the primary entry was stopped. The parallel one keeps running even with the setting on.
  ASSERT_EQ(running.size(), 1u);
  EXPECT_EQ(running[0]["id"], "01J000000000000000000000P2");
  auto outbox = call("entries_outbox", {{"limit", 50}}).payload;
  for (const auto& entry : outbox) {
    if (entry["id"] == "01J000000000000000000000P1") {
      // A stopped entry waiting in the outbox must carry its end time, so that what is sent on
      // does not show it as still running.
      EXPECT_FALSE(entry["ended_at"].is_null());
    }
  }
}

}  // namespace
}  // namespace tt::shell
