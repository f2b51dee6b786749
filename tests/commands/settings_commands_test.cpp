#include <gtest/gtest.h>

#include <stdexcept>

#include "src/db/settings.h"
#include "src/shell/tray/tray_items.h"
#include "tests/commands/dispatch_fixture.h"

namespace tt::commands {

using namespace tt::shell;
namespace {

using fw::Json;
using testing::ShellFixture;

class SettingsCommands : public ::testing::Test, public ShellFixture {
 protected:
  void SetUp() override { ASSERT_TRUE(open_store()); }
};

TEST_F(SettingsCommands, SettingRoundTripsAndEmptyIsNotAbsent) {
  auto absent = call("setting_get", {{"key", "idle_minutes"}});
  ASSERT_TRUE(absent.ok) << absent.text();
  EXPECT_TRUE(absent.payload.is_null());

  ASSERT_TRUE(call("setting_set", {{"key", "idle_minutes"}, {"value", ""}}).ok);
  EXPECT_EQ(call("setting_get", {{"key", "idle_minutes"}}).payload, "");
  ASSERT_TRUE(call("setting_set", {{"key", "idle_minutes"}, {"value", "15"}}).ok);
  EXPECT_EQ(call("setting_get", {{"key", "idle_minutes"}}).payload, "15");
  // The name is used unchanged after the prefix.
  ASSERT_TRUE(call("setting_set", {{"key", " Odd key "}, {"value", "v"}}).ok);
  EXPECT_EQ(meta("setting: Odd key "), "v");
}

TEST_F(SettingsCommands, AnUnavailableStoreRejectsEverySettingsCommand) {
  (void)db->with([](db::Connection&) -> Status { throw std::runtime_error("holder ended abnormally"); });
  const std::pair<const char*, Json> calls[] = {
      {"setting_get", {{"key", "a"}}},
      {"setting_set", {{"key", "a"}, {"value", "b"}}},
      {"set_hotkey", {{"accelerator", "Ctrl+Alt+K"}}},
      {"set_show_hotkey", {{"accelerator", "Ctrl+Alt+K"}}},
  };
  for (const auto& [command, args] : calls) {
    auto reply = call(command, args);
    EXPECT_FALSE(reply.ok) << command;
    EXPECT_EQ(reply.payload, "The local store is unavailable.") << command;
  }
}

TEST_F(SettingsCommands, TrackerSettingDrivesTheAddRuleItemAtOnce) {
  auto add_rule = std::make_shared<fw::fake::FakeMenuItem>(fw::MenuItemSpec{"add-rule", "Add tracking rule…"});
  auto detach = std::make_shared<fw::fake::FakeMenuItem>(fw::MenuItemSpec{"detach", "Detach Window"});
  auto refresh = std::make_shared<fw::fake::FakeMenuItem>(fw::MenuItemSpec{"refresh", "Refresh"});
  (void)add_rule->set_enabled(false);
  app.manage(std::make_shared<TrayItems>(TrayItems{detach, refresh, add_rule}));
  sign_in_as(true);
  ASSERT_TRUE(call("setting_set", {{"key", "onboarding_done"}, {"value", "1"}}).ok);

  const std::pair<const char*, bool> values[] = {{"1", true}, {"0", false}, {"true", false}, {"1", true}};
  for (const auto& [value, enabled] : values) {
    ASSERT_TRUE(call("setting_set", {{"key", "tracker_enabled"}, {"value", value}}).ok);
    EXPECT_EQ(*add_rule->is_enabled(), enabled) << value;
    EXPECT_TRUE(*detach->is_enabled());
  }
  // Signed out, nothing of it is enabled.
  sign_in_as(false);
  ASSERT_TRUE(call("setting_set", {{"key", "tracker_enabled"}, {"value", "1"}}).ok);
  EXPECT_FALSE(*add_rule->is_enabled());
  EXPECT_FALSE(*detach->is_enabled());
  EXPECT_FALSE(*refresh->is_enabled());
}

std::size_t count_events(const fw::fake::FakeApp& app, const std::string& name) {
  std::size_t n = 0;
  for (const auto& e : app.events()) n += e.event == name;
  return n;
}

TEST_F(SettingsCommands, SetHotkeyReplacesTheShortcutInForce) {
  auto& shortcuts = app.fake_shortcuts();
  ASSERT_TRUE(shortcuts.register_shortcut("Ctrl+Alt+T", nullptr).ok());  // as registered at start-up

  // First run, nothing stored: the default goes, the new one comes and is stored.
  auto replaced = call("set_hotkey", {{"accelerator", "Ctrl+Alt+K"}});
  ASSERT_TRUE(replaced.ok) << replaced.text();
  EXPECT_FALSE(shortcuts.is_registered("Ctrl+Alt+T"));
  EXPECT_TRUE(shortcuts.is_registered("Ctrl+Alt+K"));
  EXPECT_EQ(meta("setting:hotkey"), "Ctrl+Alt+K");

  // The new shortcut starts and stops the timer: one "hotkey" per press, none on release.
  ASSERT_TRUE(shortcuts.press("Ctrl+Alt+K", fw::ShortcutState::Pressed));
  ASSERT_TRUE(shortcuts.press("Ctrl+Alt+K", fw::ShortcutState::Released));
  EXPECT_EQ(count_events(app, "hotkey"), 1u);

  // The accelerator already in force is unregistered and registered again.
  EXPECT_TRUE(call("set_hotkey", {{"accelerator", "Ctrl+Alt+K"}}).ok);
  EXPECT_TRUE(shortcuts.is_registered("Ctrl+Alt+K"));

  EXPECT_EQ(meta("setting:hotkey_error"), "");

  // A refused change: the service's text, kept as the shortcut's last error, and the previous
  // shortcut still in force and stored.
  for (const char* refused_text : {"Ctrl++", "Ctrl+Alt+Q"}) {
    shortcuts.refuse("Ctrl+Alt+Q");
    auto refused = call("set_hotkey", {{"accelerator", refused_text}});
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.text().empty());
    EXPECT_EQ(meta("setting:hotkey_error"), refused.text());
    EXPECT_TRUE(shortcuts.is_registered("Ctrl+Alt+K")) << refused_text;
    EXPECT_EQ(meta("setting:hotkey"), "Ctrl+Alt+K");
  }
  ASSERT_TRUE(shortcuts.press("Ctrl+Alt+K", fw::ShortcutState::Pressed));
  EXPECT_EQ(count_events(app, "hotkey"), 2u) << "the kept shortcut still starts and stops the timer";
  EXPECT_EQ(meta("setting:show_hotkey_error"), std::nullopt) << "the other shortcut's error is its own";
}

TEST_F(SettingsCommands, ShowHotkeyTogglesThePopover) {
  auto main = app.add_window(fw::WindowOptions{.label = "main", .visible = false});
  ASSERT_TRUE(call("set_show_hotkey", {{"accelerator", "Super+Shift+KeyE"}}).ok);
  EXPECT_EQ(meta("setting:show_hotkey"), "Super+Shift+KeyE");
  auto& shortcuts = app.fake_shortcuts();
  ASSERT_TRUE(shortcuts.press("Super+Shift+KeyE", fw::ShortcutState::Pressed));
  EXPECT_TRUE(*main->is_visible());
  ASSERT_TRUE(shortcuts.press("Super+Shift+KeyE", fw::ShortcutState::Released));
  EXPECT_TRUE(*main->is_visible());
  ASSERT_TRUE(shortcuts.press("Super+Shift+KeyE", fw::ShortcutState::Pressed));
  EXPECT_FALSE(*main->is_visible());
  // The start/stop shortcut was left alone.
  EXPECT_EQ(meta("setting:hotkey"), std::nullopt);
}

}  // namespace
}  // namespace tt::commands
