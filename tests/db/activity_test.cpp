// Activity blocks, the block list with its clean-up, and learned picks.

#include <gtest/gtest.h>

#include "src/db/activity.h"
#include "src/db/shots.h"
#include "tests/db/store_fixture.h"

namespace tt::db {
namespace {

using Json = nlohmann::json;

ActivityRow block(const std::string& app_key, std::int64_t start, std::int64_t end,
                  const std::string& app = "") {
  ActivityRow row;
  row.app_key = app_key;
  row.app = app.empty() ? app_key : app;
  row.started_at = start;
  row.ended_at = end;
  return row;
}

class Activity : public testing::StoreTest {
 protected:
  std::int64_t open_block(const ActivityRow& row) {
    auto id = db().with([&](Connection& c) { return activity_open(c, row); });
    EXPECT_TRUE(id.ok()) << id.error();
    return id.value_or(0);
  }
  void shot(std::int64_t taken_at, const std::string& path, const std::string& app_key) {
    ShotRow row{0, taken_at, path, app_key, app_key};
    ASSERT_TRUE(db().with([&](Connection& c) { return shot_insert(c, row); }).ok());
  }
  std::vector<std::int64_t> starts(std::int64_t from, std::int64_t to) {
    auto rows = activity_for_range(db(), from, to);
    EXPECT_TRUE(rows.ok()) << rows.error();
    std::vector<std::int64_t> out;
    for (const auto& row : rows.value_or(std::vector<ActivityRow>{})) out.push_back(row.started_at);
    return out;
  }
};

TEST_F(Activity, OpenAnswersTheIdThatExtendChanges) {
  ActivityRow row = block("org.editor", 1000, 1005, "Editor");
  row.id = 777;  // ignored
  row.title = "draft";
  const auto id = open_block(row);
  EXPECT_NE(id, 777);
  EXPECT_EQ(open_block(block("org.other", 1005, 1010)), id + 1);

  ActivityRow later = row;
  later.id = id;
  later.app_key = "changed";  // key, name and start never change
  later.app = "Changed";
  later.started_at = 1;
  later.ended_at = 1060;
  later.title = "final";
  later.url = "https://example.org/a";
  later.keys = 12;
  later.clicks = 3;
  ASSERT_TRUE(db().with([&](Connection& c) { return activity_extend(c, later); }).ok());

  ActivityRow missing = later;
  missing.id = 99999;
  EXPECT_TRUE(db().with([&](Connection& c) { return activity_extend(c, missing); }).ok());

  auto rows = activity_for_range(db(), 0, 2000);
  ASSERT_TRUE(rows.ok()) << rows.error();
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ(rows->front(), (ActivityRow{id, "org.editor", "Editor", "final", "https://example.org/a",
                                        12, 3, 1000, 1060}));
}

TEST_F(Activity, RangeIsHalfOpenOverlapOrderedByStart) {
  open_block(block("c", 150, 160));  // inside
  open_block(block("a", 50, 120));   // started before, ended inside
  open_block(block("b", 40, 100));   // ended exactly at the start
  open_block(block("d", 200, 260));  // started exactly at the end
  open_block(block("e", 10, 300));   // spans the whole range
  open_block(block("f", -1000, 101));  // the longest block, ending one second inside
  EXPECT_EQ(starts(100, 200), (std::vector<std::int64_t>{-1000, 10, 50, 150}));
  EXPECT_EQ(starts(101, 200), (std::vector<std::int64_t>{10, 50, 150}));
  EXPECT_EQ(starts(500, 600), std::vector<std::int64_t>{});
}

TEST_F(Activity, PurgeDeletesBlocksThatEndedBeforeTheCutoff) {
  open_block(block("a", 0, 99));
  open_block(block("b", 0, 100));
  open_block(block("c", 50, 150));
  ASSERT_TRUE(db().with([](Connection& c) { return activity_purge(c, 100); }).ok());
  EXPECT_EQ(raw().scalar("SELECT group_concat(app_key) FROM activity"), "b,c");
}

TEST_F(Activity, BlockedKeysAlwaysHoldTheLoginWindow) {
  auto keys = db().with([](Connection& c) { return blocked_keys(c); });
  ASSERT_TRUE(keys.ok()) << keys.error();
  EXPECT_EQ(*keys, std::set<std::string>{kLoginWindowKey});
  ASSERT_TRUE(activity_block_app(db(), "org.chat", "Chat", true, [](const auto&) {}).ok());
  keys = db().with([](Connection& c) { return blocked_keys(c); });
  EXPECT_EQ(*keys, (std::set<std::string>{kLoginWindowKey, "org.chat"}));
}

TEST_F(Activity, AppListSumsTimeOrdersBySecondsThenNameAndMarksBlocked) {
  EXPECT_EQ(activity_app_list(db()).value(), std::vector<AppRow>{});
  open_block(block("org.b", 0, 60, "beta"));
  open_block(block("org.a", 100, 160, "Alpha"));
  open_block(block("org.big", 0, 100, "Big"));
  open_block(block("org.big", 200, 300, "Big 2"));
  ASSERT_TRUE(activity_block_app(db(), "org.only-listed", "Listed", true, [](const auto&) {}).ok());

  auto apps = activity_app_list(db());
  ASSERT_TRUE(apps.ok()) << apps.error();
  EXPECT_EQ(*apps, (std::vector<AppRow>{{"org.big", "Big 2", 200, false},
                                        {"org.a", "Alpha", 60, false},
                                        {"org.b", "beta", 60, false},
                                        {"org.only-listed", "Listed", 0, true}}));
  EXPECT_EQ(to_json(*apps)[3].dump(),
            R"({"app_key":"org.only-listed","app":"Listed","seconds":0,"blocked":true})");
}

TEST_F(Activity, BlockingRemovesBlocksShotsAndPickThenFilesAfterTheLock) {
  open_block(block("org.chat", 0, 10));
  open_block(block("org.keep", 0, 10));
  shot(5, "5-aaaaaa.jpg", "org.chat");
  shot(6, "6-bbbbbb.jpg", "org.keep");
  shot(7, "7-cccccc.jpg", "org.chat");
  ASSERT_TRUE(activity_learn_put(db(), {"org.chat", "p1", std::nullopt, std::nullopt, std::nullopt, 1}).ok());
  ASSERT_TRUE(activity_learn_put(db(), {"org.keep", "p2", std::nullopt, std::nullopt, std::nullopt, 1}).ok());

  std::vector<std::string> removed;
  bool lock_free_during_removal = false;
  ASSERT_TRUE(activity_block_app(db(), "org.chat", "Chat", true, [&](const auto& paths) {
                removed = paths;
                auto held = db().lock();  // would deadlock if the lock were still held
                lock_free_during_removal = held.ok();
              }).ok());
  EXPECT_EQ(removed, (std::vector<std::string>{"5-aaaaaa.jpg", "7-cccccc.jpg"}));
  EXPECT_TRUE(lock_free_during_removal);
  EXPECT_EQ(raw().scalar("SELECT group_concat(app_key) FROM activity"), "org.keep");
  EXPECT_EQ(raw().scalar("SELECT group_concat(path) FROM screenshots"), "6-bbbbbb.jpg");
  EXPECT_EQ(activity_learned(db(), "org.chat").value(), std::nullopt);
  EXPECT_TRUE(activity_learned(db(), "org.keep").value());

  // Blocking again only renames; unblocking removes only the block-list row.
  ASSERT_TRUE(activity_block_app(db(), "org.chat", "Chat 2", true, [&](const auto& paths) { removed = paths; }).ok());
  EXPECT_EQ(removed, std::vector<std::string>{});
  EXPECT_EQ(raw().scalar("SELECT app FROM activity_blocked WHERE app_key = 'org.chat'"), "Chat 2");
  open_block(block("org.chat", 20, 30));
  ASSERT_TRUE(activity_block_app(db(), "org.chat", "", false, [&](const auto& paths) { removed = paths; }).ok());
  EXPECT_EQ(raw().scalar("SELECT count(*) FROM activity_blocked"), "0");
  EXPECT_EQ(raw().scalar("SELECT count(*) FROM activity WHERE app_key = 'org.chat'"), "1");
}

TEST_F(Activity, AFailedBlockChangesNothingAndDeletesNoFile) {
  shot(5, "5-aaaaaa.jpg", "org.chat");
  ASSERT_EQ(raw().exec("DROP TABLE activity_learn"), "");
  bool called = false;
  Status blocked = activity_block_app(db(), "org.chat", "Chat", true, [&](const auto&) { called = true; });
  ASSERT_FALSE(blocked.ok());
  EXPECT_EQ(blocked.error(), "no such table: activity_learn");
  EXPECT_FALSE(called);
  // Nothing is half done: the screenshot row still names its file.
  EXPECT_EQ(raw().scalar("SELECT count(*) FROM activity_blocked"), "0");
  EXPECT_EQ(raw().scalar("SELECT count(*) FROM screenshots"), "1");
  ASSERT_EQ(raw().exec("CREATE TABLE activity_learn (app_key TEXT PRIMARY KEY, project_id TEXT NOT NULL)"), "");
  EXPECT_TRUE(activity_block_app(db(), "org.chat", "Chat", true, [&](const auto&) { called = true; }).ok());
  EXPECT_TRUE(called);
}

TEST_F(Activity, ClearAllKeepsShotsBlockListAndPicks) {
  open_block(block("a", 0, 10));
  shot(5, "5-aaaaaa.jpg", "a");
  ASSERT_TRUE(activity_block_app(db(), "b", "B", true, [](const auto&) {}).ok());
  ASSERT_TRUE(activity_learn_put(db(), {"a", "p", std::nullopt, std::nullopt, std::nullopt, 0}).ok());
  ASSERT_TRUE(activity_clear_all(db()).ok());
  EXPECT_EQ(raw().scalar("SELECT (SELECT count(*) FROM activity) || (SELECT count(*) FROM screenshots) || "
                         "(SELECT count(*) FROM activity_blocked) || (SELECT count(*) FROM activity_learn)"),
            "0111");
}

TEST_F(Activity, LearnedPickIsReplacedPerAppAndRefusesTaskWithTicket) {
  EXPECT_EQ(activity_learned(db(), "org.editor").value(), std::nullopt);
  const LearnedPick first{"org.editor", "p1", "a1", "t1", std::nullopt, 10};
  const LearnedPick second{"org.editor", "p2", std::nullopt, std::nullopt, "k2", 20};
  ASSERT_TRUE(activity_learn_put(db(), first).ok());
  EXPECT_EQ(activity_learned(db(), "org.editor").value(), first);
  ASSERT_TRUE(activity_learn_put(db(), second).ok());
  EXPECT_EQ(activity_learned(db(), "org.editor").value(), second);

  Status both = activity_learn_put(db(), {"org.x", "p", std::nullopt, "t", "k", 0});
  EXPECT_EQ(both.error(), "CHECK constraint failed: task_id IS NULL OR ticket_id IS NULL");
  EXPECT_EQ(to_json(second).dump(),
            R"({"app_key":"org.editor","project_id":"p2","activity_id":null,"task_id":null,"ticket_id":"k2","updated_at":20})");
}

TEST(LearnedPickJson, ObjectOrArrayWithTheReadersRefusals) {
  struct Case {
    const char* input;
    const char* refusal;
  };
  const Case cases[] = {
      {R"({"app_key":"a","project_id":"p","extra":true})", nullptr},
      {R"(["a","p"])", nullptr},
      {R"(["a","p",null,null,null,0])", nullptr},
      {R"({"app_key":"a"})", "missing field `project_id`"},
      {R"(["a"])", "invalid length 1, expected struct LearnedPick with 6 elements"},
      {R"(["a","p",null,null,null,0,1])", "invalid length 7, expected fewer elements in array"},
      {R"(true)", "invalid type: boolean `true`, expected struct LearnedPick"},
  };
  for (const auto& c : cases) {
    auto read = learned_pick_from_json(Json::parse(c.input));
    if (!c.refusal) {
      ASSERT_TRUE(read.ok()) << c.input << ": " << read.error();
      EXPECT_EQ(*read, (LearnedPick{"a", "p", std::nullopt, std::nullopt, std::nullopt, 0}));
    } else {
      EXPECT_EQ(read.error(), c.refusal) << c.input;
    }
  }
}

TEST_F(Activity, EveryCommandAnswersUnavailableOnceMarked) {
  poison();
  bool removed = false;
  const std::vector<std::pair<const char*, std::string>> answers = {
      {"activity_for_range", activity_for_range(db(), 0, 1).error()},
      {"activity_app_list", activity_app_list(db()).error()},
      {"activity_block_app",
       activity_block_app(db(), "a", "A", true, [&](const auto&) { removed = true; }).error()},
      {"activity_clear_all", activity_clear_all(db()).error()},
      {"activity_learned", activity_learned(db(), "a").error()},
      {"activity_learn_put", activity_learn_put(db(), {"a", "p", {}, {}, {}, 0}).error()},
  };
  for (const auto& [name, error] : answers) EXPECT_EQ(error, kUnavailable) << name;
  EXPECT_FALSE(removed);
}

}  // namespace
}  // namespace tt::db
