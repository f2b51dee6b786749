#include "src/commands/dispatch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "src/db/shots.h"
#include "tests/commands/dispatch_fixture.h"

namespace tt::commands {

using namespace tt::shell;
namespace {

using fw::Json;
using testing::ShellFixture;

// Argument types of the command table: text, integer, number, flag, record (object), list of records.
enum class Kind { Text, Integer, Number, Flag, Record, List };

struct Key {
  const char* name;
  Kind kind;
};

struct Signature {
  const char* command;
  bool store;  // takes the injected store
  std::vector<Key> keys;  // required keys in reading order
};

const std::vector<Signature>& signatures() {
  using K = Kind;
  static const std::vector<Signature> table = {
      {"tray_text", false, {}},
      {"toggle_window", false, {}},
      {"show_timer_window", false, {}},
      {"hide_window", false, {}},
      {"open_settings", false, {}},
      {"update_mode", false, {}},
      {"open_get_started", false, {}},
      {"open_welcome", false, {}},
      {"set_dock_icon", true, {{"visible", K::Flag}}},
      {"open_update", false, {}},
      {"update_installed", false, {}},
      {"write_week_summary", false, {{"html", K::Text}}},
      {"window_detached", false, {}},
      {"show_entry_form", false, {{"payload", K::Text}}},
      {"hide_entry_form", false, {}},
      {"entry_form_payload", false, {}},
      {"take_entry_link", false, {}},
      {"set_form_open", false, {{"open", K::Flag}}},
      {"form_gutter", false, {}},
      {"setting_get", true, {{"key", K::Text}}},
      {"setting_set", true, {{"key", K::Text}, {"value", K::Text}}},
      {"set_hotkey", true, {{"accelerator", K::Text}}},
      {"set_show_hotkey", true, {{"accelerator", K::Text}}},
      {"notify", false, {{"bubble", K::Record}}},
      {"notifications", false, {}},
      {"notify_resize", false, {{"height", K::Number}}},
      {"notify_dismiss", false, {{"id", K::Text}}},
      {"notify_action", false, {{"id", K::Text}, {"action", K::Text}}},
      {"take_settings_goto", false, {}},
      {"entry_save", true, {{"entry", K::Record}}},
      {"entry_apply_server", true, {{"entry", K::Record}}},
      {"entry_synced", true, {{"id", K::Text}, {"serverId", K::Text}, {"updatedAt", K::Integer}, {"rev", K::Integer}}},
      {"entry_conflict", true, {{"id", K::Text}, {"message", K::Text}}},
      {"entries_conflicted", true, {}},
      {"entries_outbox", true, {{"limit", K::Integer}}},
      {"entries_running", true, {}},
      {"entry_running", true, {}},
      {"entries_for_day", true, {{"spentOn", K::Text}}},
      {"entry_last_ended", true, {}},
      {"sync_cursor", true, {}},
      {"set_sync_cursor", true, {{"value", K::Text}}},
      {"tracker_rule_save", true, {{"rule", K::Record}}},
      {"tracker_rules", true, {}},
      {"tracker_rule_delete", true, {{"id", K::Text}}},
      {"cache_get", true, {{"kind", K::Text}}},
      {"cache_put", true, {{"kind", K::Text}, {"rows", K::List}}},
      {"activity_for_range", true, {{"from", K::Integer}, {"to", K::Integer}}},
      {"activity_app_list", true, {}},
      {"activity_block_app", true, {{"appKey", K::Text}, {"app", K::Text}, {"blocked", K::Flag}}},
      {"activity_clear_all", true, {}},
      {"activity_learn_put", true, {{"pick", K::Record}}},
      {"activity_learned", true, {{"appKey", K::Text}}},
      {"shots_for_range", true, {{"from", K::Integer}, {"to", K::Integer}}},
      {"shots_clear_all", true, {}},
      {"shot_dir", false, {}},
      {"idle_seconds", false, {}},
      {"shot_permission", false, {}},
      {"shot_support", false, {}},
      {"shot_request_permission", false, {}},
      {"shot_open_permission_settings", false, {}},
      {"activity_permission", false, {}},
      {"activity_support", false, {}},
      {"activity_setup", false, {}},
      {"activity_run_setup", false, {}},
      {"activity_request_permission", false, {}},
      {"activity_open_permission_settings", false, {}},
      {"activity_open_apps", false, {}},
      {"activity_current", false, {}},
      {"bridge_browsers", false, {}},
      {"bridge_connect", false, {{"browser", K::Text}}},
      {"bridge_disconnect", false, {{"browser", K::Text}}},
      {"bridge_open_install", false, {{"browser", K::Text}}},
      {"bridge_last_tab", true, {}},
      {"bridge_open_tabs", true, {}},
      {"oauth_has_session", false, {}},
      {"oauth_login", false, {{"origin", K::Text}, {"clientId", K::Text}}},
      {"oauth_refresh", false, {{"origin", K::Text}, {"clientId", K::Text}}},
      {"oauth_userinfo", false, {{"origin", K::Text}, {"accessToken", K::Text}}},
      {"oauth_sign_out", false, {{"origin", K::Text}, {"clientId", K::Text}}},
  };
  return table;
}

Json good_value(Kind kind) {
  switch (kind) {
    case Kind::Text: return "x";
    case Kind::Integer: return 1;
    case Kind::Number: return 1.5;
    case Kind::Flag: return false;
    case Kind::Record: return Json::object();
    case Kind::List: return Json::array();
  }
  return nullptr;
}

std::vector<Json> wrong_values(Kind kind) {
  switch (kind) {
    case Kind::Text: return {5, true, Json::object(), Json::array(), nullptr};
    case Kind::Integer: return {50.0, "50", true, nullptr, Json::parse("9223372036854775808")};
    case Kind::Number: return {"1", true, Json::object(), nullptr};
    case Kind::Flag: return {1, "true", nullptr};
    case Kind::Record: return {"x", 5, Json::array(), nullptr};
    case Kind::List: return {"x", 5, Json::object(), nullptr, Json::array({5}), Json::array({Json::object()})};
  }
  return {};
}

class Dispatch : public ::testing::Test, public ShellFixture {};

TEST_F(Dispatch, TheTableCoversEveryCommandButRestart) {
  std::set<std::string> listed;
  for (const auto& signature : signatures()) listed.insert(signature.command);
  std::set<std::string> expected(kCommandNames.begin(), kCommandNames.end());
  expected.erase("restart_app");
  EXPECT_EQ(listed, expected);
}

TEST_F(Dispatch, UnknownNamesAreLeftToTheFramework) {
  ASSERT_TRUE(open_store());
  for (const char* name : {"Entry_save", "entry_save ", "entry", "", "setting_get\n", "SETTING_SET"}) {
    auto reply = call(name, {{"key", "a"}, {"value", "b"}});
    EXPECT_FALSE(reply.handled) << name;
    EXPECT_FALSE(reply.answered) << name;
  }
  EXPECT_EQ(meta("setting:a"), std::nullopt);
}

TEST_F(Dispatch, EveryWrongTypeMissingKeyOrNullIsRejectedNamingTheKey) {
  ASSERT_TRUE(open_store());
  for (const auto& signature : signatures()) {
    Json args = Json::object();
    for (const auto& key : signature.keys) {
      SCOPED_TRACE(std::string(signature.command) + " " + key.name);
      auto missing = call(signature.command, args);
      ASSERT_TRUE(missing.answered);
      EXPECT_FALSE(missing.ok);
      EXPECT_NE(missing.text().find(std::string("\"") + key.name + "\""), std::string::npos) << missing.text();
      EXPECT_NE(missing.text().find(signature.command), std::string::npos) << missing.text();
      for (const auto& wrong : wrong_values(key.kind)) {
        args[key.name] = wrong;
        auto reply = call(signature.command, args);
        ASSERT_TRUE(reply.answered) << wrong.dump();
        EXPECT_FALSE(reply.ok) << wrong.dump();
        EXPECT_NE(reply.text().find(std::string("\"") + key.name + "\""), std::string::npos)
            << wrong.dump() << ": " << reply.text();
      }
      args[key.name] = good_value(key.kind);
    }
  }
}

TEST_F(Dispatch, StoreCommandsBeforeTheStoreExistsAreRejectedNamingIt) {
  for (const auto& signature : signatures()) {
    if (!signature.store) continue;
    Json args = Json::object();
    for (const auto& key : signature.keys) args[key.name] = good_value(key.kind);
    auto reply = call(signature.command, args);
    ASSERT_TRUE(reply.answered) << signature.command;
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.text(), std::string("command ") + signature.command + " needs the state \"db\", which is not registered");
  }
  auto slot = call("take_settings_goto");
  EXPECT_FALSE(slot.ok);
  EXPECT_NE(slot.text().find("\"slot\""), std::string::npos) << slot.text();
}

TEST_F(Dispatch, WindowAndApplicationCommandsAnswerTheirForms) {
  ASSERT_TRUE(open_store());
  EXPECT_EQ(call("window_detached").payload, false);
  app.state<DetachState>()->value = true;
  EXPECT_EQ(call("window_detached").payload, true);
  EXPECT_EQ(call("update_mode").payload, "unattended");
  EXPECT_EQ(call("shot_support").payload, true);
  EXPECT_TRUE(call("activity_setup").payload.is_null());

  EXPECT_TRUE(call("open_settings").payload.is_null());
  EXPECT_TRUE(app.fake_window("settings"));

  // The update window is made once, and never after an update was installed.
  EXPECT_TRUE(call("open_update").ok);
  auto update = app.fake_window("update");
  ASSERT_TRUE(update);
  EXPECT_EQ(update->options().title, "Update Tovarin Time");
  EXPECT_EQ(update->options().inner_size, (fw::LogicalSize{440, 300}));
  ASSERT_TRUE(update->close().ok());
  EXPECT_TRUE(call("update_installed").ok);
  EXPECT_TRUE(call("open_update").ok);
  EXPECT_FALSE(app.fake_window("update"));

  // hide_window without main does nothing and answers null.
  EXPECT_TRUE(call("hide_window").ok);

  // restart_app never answers.
  auto restart = call("restart_app");
  EXPECT_TRUE(restart.handled);
  EXPECT_FALSE(restart.answered);
  EXPECT_TRUE(app.restart_requested());
}

TEST_F(Dispatch, EntryCommandsReachTheStore) {
  ASSERT_TRUE(open_store());
  const Json entry = {{"id", "01J0000000000000000000000A"}, {"project_id", "p1"}, {"spent_on", "2026-12-21"},
                      {"started_at", 1766300000}, {"notes", "road"}};
  auto saved = call("entry_save", {{"entry", entry}});
  ASSERT_TRUE(saved.ok) << saved.text();
  EXPECT_TRUE(saved.payload.is_null());

  auto running = call("entry_running");
  ASSERT_TRUE(running.ok) << running.text();
  EXPECT_EQ(running.payload["id"], "01J0000000000000000000000A");
  EXPECT_EQ(running.payload["dirty"], 1);
  EXPECT_EQ(running.payload.size(), 20u);

  // 50.0 and "50" never reach the store; 50 does.
  EXPECT_FALSE(call("entries_outbox", {{"limit", 50.0}}).ok);
  EXPECT_FALSE(call("entries_outbox", {{"limit", "50"}}).ok);
  auto outbox = call("entries_outbox", {{"limit", 50}});
  ASSERT_TRUE(outbox.ok) << outbox.text();
  EXPECT_EQ(outbox.payload.size(), 1u);

  // Without rev the acknowledgement is rejected and the entry stays in the outbox.
  auto no_rev = call("entry_synced", {{"id", "01J0000000000000000000000A"}, {"serverId", "s1"}, {"updatedAt", 5}});
  EXPECT_FALSE(no_rev.ok);
  EXPECT_NE(no_rev.text().find("\"rev\""), std::string::npos);
  EXPECT_EQ(call("entries_outbox", {{"limit", 50}}).payload.size(), 1u);

  // A second running primary timer: SQLite's own message comes back.
  Json second = entry;
  second["id"] = "01J0000000000000000000000B";
  auto refused = call("entry_save", {{"entry", second}});
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.text().find("UNIQUE constraint failed"), std::string::npos) << refused.text();

  EXPECT_TRUE(call("set_sync_cursor", {{"value", "c1"}}).ok);
  EXPECT_EQ(call("sync_cursor").payload, "c1");
  EXPECT_EQ(call("entries_for_day", {{"spentOn", "2026-12-21"}}).payload.size(), 1u);
}

TEST_F(Dispatch, RuleCacheActivityAndShotCommandsReachTheStore) {
  ASSERT_TRUE(open_store());
  const Json rule = {{"id", "r1"}, {"term", "invoice"}, {"project_id", "p1"}};
  ASSERT_TRUE(call("tracker_rule_save", {{"rule", rule}}).ok);
  auto rules = call("tracker_rules");
  ASSERT_EQ(rules.payload.size(), 1u);
  EXPECT_EQ(rules.payload[0]["match_mode"], "phrase");
  EXPECT_EQ(rules.payload[0].size(), 12u);
  auto bad_mode = call("tracker_rule_save", {{"rule", {{"id", "r2"}, {"term", "t"}, {"project_id", "p"}, {"match_mode", "regex"}}}});
  EXPECT_NE(bad_mode.text().find("CHECK constraint failed"), std::string::npos) << bad_mode.text();

  ASSERT_TRUE(call("cache_put", {{"kind", "project"}, {"rows", {{{"id", "p1"}, {"label", "Project one"}}}}}).ok);
  auto cached = call("cache_get", {{"kind", "project"}});
  ASSERT_EQ(cached.payload.size(), 1u);
  EXPECT_EQ(cached.payload[0]["label"], "Project one");

  ASSERT_TRUE(call("activity_learn_put", {{"pick", {{"app_key", "org.gnome.Terminal"}, {"project_id", "p1"}}}}).ok);
  EXPECT_EQ(call("activity_learned", {{"appKey", "org.gnome.Terminal"}}).payload["project_id"], "p1");
  EXPECT_TRUE(call("activity_learned", {{"appKey", "none"}}).payload.is_null());
  EXPECT_EQ(call("activity_for_range", {{"from", 0}, {"to", 10}}).payload, Json::array());
  EXPECT_EQ(call("activity_app_list").payload, Json::array());
  EXPECT_TRUE(call("activity_clear_all").ok);
  EXPECT_EQ(call("shots_for_range", {{"from", 5}, {"to", 5}}).payload, Json::array());
}

TEST_F(Dispatch, ClearingScreenshotsEmptiesTheIndexAndDeletesOnlyJpgFiles) {
  ASSERT_TRUE(open_store());
  auto folder = call("shot_dir");
  ASSERT_TRUE(folder.ok) << folder.text();
  const std::filesystem::path shots = folder.payload.get<std::string>();
  EXPECT_EQ(shots, this->folder / "shots");
  for (const char* name : {"1766300000-0a1b2c.jpg", "1766300600-ffffff.jpg", "notes.txt", "CAPS.JPG"})
    std::ofstream(shots / name) << "x";
  ASSERT_TRUE(db->with([](db::Connection& c) {
                  return db::shot_insert(c, db::ShotRow{0, 1766300000, "1766300000-0a1b2c.jpg", "k", "App"});
                }).ok());
  EXPECT_EQ(call("shots_for_range", {{"from", 0}, {"to", 1766400000}}).payload.size(), 1u);

  ASSERT_TRUE(call("shots_clear_all").ok);
  EXPECT_EQ(call("shots_for_range", {{"from", 0}, {"to", 1766400000}}).payload, Json::array());
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(shots)) left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"notes.txt", "CAPS.JPG"}));
  EXPECT_TRUE(call("shots_clear_all").ok);  // nothing left to clear
}

TEST_F(Dispatch, ProbesAnswerTheirRecords) {
  EXPECT_EQ(call("activity_permission").payload.size(), 1u);
  EXPECT_TRUE(call("activity_permission").payload["titles"].is_boolean());
  const auto support = call("activity_support").payload;
  EXPECT_TRUE(support.contains("foreground") && support.contains("titles") && support.contains("input"));
  EXPECT_EQ(call("shot_permission").payload, true);
  EXPECT_TRUE(call("activity_open_apps").payload.is_array());
  const auto idle = call("idle_seconds").payload;
  EXPECT_TRUE(idle.is_null() || idle.is_number_unsigned() || idle.is_number_integer());
  EXPECT_TRUE(call("activity_current").payload.is_null());  // no sampler in this process
}

TEST_F(Dispatch, AnUnavailableStoreFailsStoreCommandsOnly) {
  ASSERT_TRUE(open_store());
  (void)db->with([](db::Connection&) -> Status { throw std::runtime_error("holder ended abnormally"); });
  for (const char* command : {"entries_running", "sync_cursor", "tracker_rules", "activity_app_list", "bridge_last_tab"})
    EXPECT_EQ(call(command).payload, "The local store is unavailable.") << command;
  EXPECT_EQ(call("shots_for_range", {{"from", 1}, {"to", 2}}).payload, "The local store is unavailable.");
  EXPECT_EQ(call("form_gutter").payload, 160);
  EXPECT_TRUE(call("shot_support").ok);
}

TEST_F(Dispatch, EntryFormAndBridgeCommandsAnswerTheirForms) {
  ASSERT_TRUE(open_store());
  EXPECT_EQ(call("form_gutter").payload, 160);
  // Without main the payload is dropped.
  EXPECT_TRUE(call("show_entry_form", {{"payload", "{}"}}).ok);
  EXPECT_TRUE(call("entry_form_payload").payload.is_null());
  app.add_window(fw::WindowOptions{.label = "main"});
  EXPECT_TRUE(call("show_entry_form", {{"payload", R"({"day":"2026-12-21"})"}}).ok);
  EXPECT_EQ(call("entry_form_payload").payload, R"({"day":"2026-12-21"})");
  EXPECT_TRUE(call("take_entry_link").payload.is_null());

  EXPECT_TRUE(call("bridge_browsers").payload.is_array());
  EXPECT_EQ(call("bridge_connect", {{"browser", "no-such-browser"}}).payload, "Unknown browser.");
  EXPECT_EQ(call("bridge_disconnect", {{"browser", "no-such-browser"}}).payload, "Unknown browser.");
  EXPECT_TRUE(call("bridge_last_tab").payload.is_null());
  EXPECT_EQ(call("bridge_open_tabs").payload, Json::array());
}

TEST_F(Dispatch, DockIconSetsThePolicyStoresAndPresentsTheSettingsWindow) {
  ASSERT_TRUE(open_store());
  auto settings = app.add_window(fw::WindowOptions{.label = "settings", .visible = false});
  ASSERT_TRUE(call("set_dock_icon", {{"visible", true}}).ok);
  EXPECT_EQ(app.activation_policy(), fw::ActivationPolicy::Regular);
  EXPECT_EQ(meta("setting:dock_icon"), "1");
  // The settings window comes back once the re-present worker hands its closure over.
  for (int i = 0; i < 400 && !*settings->is_visible(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    app.drain();
  }
  EXPECT_TRUE(*settings->is_visible());
  ASSERT_TRUE(call("set_dock_icon", {{"visible", false}}).ok);
  EXPECT_EQ(app.activation_policy(), fw::ActivationPolicy::Accessory);
  EXPECT_EQ(meta("setting:dock_icon"), "0");

  app.fail_activation_policy("no taskbar");
  auto refused = call("set_dock_icon", {{"visible", true}});
  EXPECT_EQ(refused.payload, "no taskbar");
  EXPECT_EQ(meta("setting:dock_icon"), "0");
  // Let the last worker post before the application goes away.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  app.drain();
}

TEST_F(Dispatch, WeekSummaryIsWrittenWholeAndOpened) {
  ASSERT_TRUE(call("write_week_summary", {{"html", "<p>long first</p>"}}).ok);
  ASSERT_TRUE(call("write_week_summary", {{"html", ""}}).ok);
  const auto file = folder / "week-summary.html";
  EXPECT_EQ(std::filesystem::file_size(file), 0u);
  EXPECT_EQ(app.fake_opener().opened(), (std::vector<std::string>{file.string(), file.string()}));

  app.fake_opener().fail_with("no handler");
  EXPECT_EQ(call("write_week_summary", {{"html", "x"}}).payload, "Could not open the summary: no handler");
  app.set_data_dir_error("HOME is not set");
  EXPECT_EQ(call("write_week_summary", {{"html", "x"}}).payload, "No application-data directory: HOME is not set");
}

}  // namespace
}  // namespace tt::commands
