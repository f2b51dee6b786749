// Records whose key order is part of their form reach the page in that order: the text a page
// receives for each answer and event, read key by key.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/auth/records.h"
#include "src/db/activity.h"
#include "src/db/shots.h"
#include "src/shell/settings_goto.h"
#include "src/watch/block.h"
#include "tests/commands/dispatch_fixture.h"
#include "tests/db/temp_folder.h"
#include "tests/bridge/support.h"

namespace tt::commands {
namespace {

using fw::Json;
using Keys = std::vector<std::string>;

// The keys of the object in `text` (or of its first item, when it is a list), in the text's order.
Keys keys_of(const std::string& text) {
  auto value = nlohmann::ordered_json::parse(text);
  const auto& object = value.is_array() ? value.at(0) : value;
  Keys keys;
  for (const auto& [key, item] : object.items()) keys.push_back(key);
  return keys;
}

class KeyOrder : public ::testing::Test, public testing::ShellFixture {};

TEST_F(KeyOrder, StoreRecordsReachThePageInTheirOwnOrder) {
  ASSERT_TRUE(open_store());
  ASSERT_TRUE(call("entry_save", {{"entry", {{"id", "e1"}, {"project_id", "p1"}, {"spent_on", "2026-12-21"}}}}).ok);
  ASSERT_TRUE(call("tracker_rule_save", {{"rule", {{"id", "r1"}, {"term", "invoice"}, {"project_id", "p1"}}}}).ok);
  ASSERT_TRUE(call("cache_put", {{"kind", "project"}, {"rows", {{{"id", "p1"}, {"label", "One"}}}}}).ok);
  ASSERT_TRUE(call("activity_learn_put", {{"pick", {{"app_key", "editor"}, {"project_id", "p1"}}}}).ok);
  ASSERT_TRUE(db->with([](db::Connection& c) -> Status {
                  if (auto opened = db::activity_open(c, {0, "editor", "Editor", "a.txt", "", 1, 2, 100, 160}); !opened)
                    return opened.failure();
                  return db::shot_insert(c, db::ShotRow{0, 120, "120-0a1b2c.jpg", "editor", "Editor"});
                }).ok());

  struct Case {
    const char* command;
    Json args;
    Keys keys;
  };
  const Case cases[] = {
      {"entries_for_day", {{"spentOn", "2026-12-21"}},
       {"id", "server_id", "user_id", "project_id", "activity_id", "task_id", "ticket_id", "spent_on", "seconds", "notes",
        "billable", "started_at", "ended_at", "parallel", "locked", "dirty", "conflict", "updated_at", "deleted", "rev"}},
      {"activity_for_range", {{"from", 0}, {"to", 1000}},
       {"id", "app_key", "app", "title", "url", "keys", "clicks", "started_at", "ended_at"}},
      {"activity_app_list", Json::object(), {"app_key", "app", "seconds", "blocked"}},
      {"activity_learned", {{"appKey", "editor"}},
       {"app_key", "project_id", "activity_id", "task_id", "ticket_id", "updated_at"}},
      {"shots_for_range", {{"from", 0}, {"to", 1000}}, {"id", "taken_at", "path", "app_key", "app"}},
      {"tracker_rules", Json::object(),
       {"id", "term", "match_mode", "project_id", "activity_id", "task_id", "ticket_id", "description", "when_running",
        "auto_start", "enabled", "position"}},
      {"cache_get", {{"kind", "project"}}, {"id", "label", "sub"}},
  };
  for (const auto& c : cases) {
    auto reply = call(c.command, c.args);
    ASSERT_TRUE(reply.ok) << c.command << ": " << reply.text();
    EXPECT_EQ(keys_of(reply.payload_text), c.keys) << c.command << ": " << reply.payload_text;
  }
}

TEST_F(KeyOrder, NativeRecordsReachThePageInTheirOwnOrder) {
  db::testing::TempFolder home;
  bridge::testing::ScopedHome scoped(home.path().string());
  EXPECT_EQ(keys_of(call("bridge_browsers").payload_text),
            (Keys{"id", "name", "family", "installed", "connected", "installUrl", "storeless", "appKey", "bundled"}));
  EXPECT_EQ(keys_of(call("activity_support").payload_text), (Keys{"foreground", "titles", "input"}));

  ASSERT_TRUE(open_store());
  shell::go_to(app, shell::Goto{"tracking", "invoice", true});
  EXPECT_EQ(keys_of(call("take_settings_goto").payload_text), (Keys{"tab", "term", "newRule"}));
  ASSERT_FALSE(app.events().empty());
  EXPECT_EQ(app.events().back().event, "settings-goto");
  EXPECT_EQ(keys_of(app.events().back().text), (Keys{"tab", "term", "newRule"}));

  // The open block is answered with its keys sorted.
  auto current = std::make_shared<watch::Current>();
  current->block = watch::Block{"editor", "Editor", "a.txt", "", 100};
  app.manage(current);
  EXPECT_EQ(keys_of(call("activity_current").payload_text), (Keys{"app", "appKey", "startedAt", "title", "url"}));

  // The sign-in commands answer through the same writer.
  EXPECT_EQ(keys_of(fw::JsonText(to_answer(auth::UserInfo{"Ada", "ada@example.org"})).text()), (Keys{"name", "email"}));
}

}  // namespace
}  // namespace tt::commands
