// The sampler with its store, events and bubble: a real store file, the in-memory App and the
// scripted probes.

#include "src/watch/sampler.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/fake/sensing_fake.h"
#include "src/db/activity.h"
#include "src/db/settings.h"
#include "src/watch/block.h"
#include "tests/watch/fixture.h"

namespace tt::watch {
namespace {

namespace keys = db::settings;

// A window of another process: window("editor") has the id "editor" and the name "editor app". The
// process id is a fixed number because a window of the test's own process would not be recorded.
platform::FrontWindow window(const std::string& id, const std::string& title = "") {
  return {4242, "/usr/bin/" + id, id, id + " app", title};
}

// Sets the scripted platform to a known start for each test: titles permitted, no idle time, no
// input and an editor window in front, with recording and titles switched on in the store. A test
// then changes just the part it is about.
class SamplerWithStore : public testing::StoreFixture {
 protected:
  SamplerWithStore() {
    app_.manage(std::make_shared<Current>());
    // Bubbles are collected in bubbles_ instead of being shown, so a test can count and read them.
    app_.manage(std::make_shared<BubblePoster>(BubblePoster{[this](const nlohmann::json& b) { bubbles_.push_back(b); }}));
    platform::fake::set_trusted(true);
    platform::fake::set_idle_seconds(0);
    platform::fake::set_input(0, 0);
    platform::fake::set_front(window("editor", "notes.txt"));
    set(keys::kActivityEnabled, "1");
    set(keys::kActivityDetail, "titles");
  }
  // Called by the test rather than the constructor, so that a test can put keys into the store
  // before the sampler exists.
  std::unique_ptr<Sampler> start() { return std::make_unique<Sampler>(app_, probes_from(platform::fake::backends())); }
  // Reads the range from 0 to the largest time, so a block counts wherever a test places it. A
  // failed read fails the test and gives no rows.
  std::vector<db::ActivityRow> rows() {
    auto all = db::activity_for_range(*db_, 0, INT64_MAX);
    EXPECT_TRUE(all.ok());
    return all.ok() ? *all : std::vector<db::ActivityRow>{};
  }
  std::vector<fw::fake::SentEvent> events(const std::string& name) {
    std::vector<fw::fake::SentEvent> out;
    for (auto& e : app_.events())
      if (e.event == name) out.push_back(e);
    return out;
  }
  std::vector<nlohmann::json> bubbles_;
};

TEST_F(SamplerWithStore, RecordsTheFrontApplicationIntoBlocksKeysAndEvents) {
  set(keys::kActivityCurrentApp, "stale");
  // Building the sampler already clears the current application left in the store by an earlier
  // run, before the first tick.
  auto sampler = start();
  EXPECT_EQ(get(keys::kActivityCurrentApp), "");
  EXPECT_FALSE(activity_current(app_));

  // Ticks at 1000, 1005 and 1010. The third brings the block to a span of 10 seconds, which is
  // when it first gets a row; two ticks would leave the table empty.
  for (std::int64_t t = 1000; t <= 1010; t += 5) sampler->tick(t);
  auto stored = rows();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].app_key, "editor");
  EXPECT_EQ(stored[0].title, "notes.txt");
  EXPECT_EQ(stored[0].started_at, 1000);
  EXPECT_EQ(stored[0].ended_at, 1010);
  EXPECT_EQ(get(keys::kActivityCurrentApp), "editor");
  EXPECT_EQ(get(keys::kActivityCurrentAppName), "editor app");

  auto current = activity_current(app_);
  ASSERT_TRUE(current);
  EXPECT_EQ(current->dump(),
            R"({"app":"editor app","appKey":"editor","startedAt":1000,"title":"notes.txt","url":""})");
  // Three ticks give one event, since neither the application nor the title changed after the
  // first.
  auto announced = events("activity-block");
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced[0].payload, *current);
  // The page hears the event in the block's own order; the command answers it sorted.
  EXPECT_EQ(announced[0].text,
            R"({"appKey":"editor","app":"editor app","title":"notes.txt","url":"","startedAt":1000})");

  // Recording off: the block is closed and nothing is current.
  set(keys::kActivityEnabled, "0");
  sampler->tick(1015);
  EXPECT_FALSE(activity_current(app_));
  EXPECT_EQ(get(keys::kActivityCurrentApp), "");
  // The block ends at 1010, the last tick that saw the editor, and not at 1015, when the sampler
  // noticed that recording was off.
  EXPECT_EQ(rows()[0].ended_at, 1010);
}

TEST_F(SamplerWithStore, TitlesOnlyWhenWantedAndTrusted) {
  auto sampler = start();
  set(keys::kActivityDetail, "apps");
  // The counter shows whether the platform was asked for a title at all. An empty title alone
  // would not tell a title never read from one read and thrown away.
  int title_calls = platform::fake::front_title_calls();
  sampler->tick(1000);
  EXPECT_EQ(activity_current(app_)->at("title"), "");
  EXPECT_EQ(platform::fake::front_title_calls(), title_calls);
  set(keys::kActivityDetail, "titles");
  // The setting now asks for titles but the permission is missing, so the platform is still not
  // asked. Both are needed, as the tick at 1010 shows.
  platform::fake::set_trusted(false);
  sampler->tick(1005);
  EXPECT_EQ(activity_current(app_)->at("title"), "");
  EXPECT_EQ(platform::fake::front_title_calls(), title_calls);
  platform::fake::set_trusted(true);
  sampler->tick(1010);
  EXPECT_EQ(activity_current(app_)->at("title"), "notes.txt");
}

TEST_F(SamplerWithStore, LostTrustIsAnnouncedWithTheBubble) {
  auto sampler = start();
  sampler->tick(1000);
  platform::fake::set_trusted(false);
  // The tick at 1005 sees the loss and reports it; the one at 1010 finds the permission still
  // missing and adds neither an event nor a bubble.
  sampler->tick(1005);
  sampler->tick(1010);
  auto changed = events("activity-permission-changed");
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].payload.dump(), R"({"titles":false})");
  ASSERT_EQ(bubbles_.size(), 1u);
  EXPECT_EQ(bubbles_[0]["kind"], "titles");
  EXPECT_EQ(bubbles_[0]["fadeMs"], 10000);
  EXPECT_EQ(bubbles_[0]["actions"][0]["target"], "tracking");
}

TEST_F(SamplerWithStore, BrokenTabRecordsGiveNoTab) {
  platform::fake::set_front(window("org.chromium.Chromium"));
  auto sampler = start();
  const char* records[] = {
      "", "not json", "[]", "\"text\"", "null",
      R"({"app_key":"org.chromium.Chromium","at":1000,"url":1})",
      R"({"app_key":"org.chromium.Chromium","at":"1000","url":"https://a.example/"})",
      R"({"app_key":"org.chromium.Chromium","at":1000.5,"url":"https://a.example/"})",
      R"({"app_key":"org.chromium.Chromium","at":1000,"url":"https://a.example/","url":"https://b.example/"})",
      R"({"app_key":"org.chromium.Chromium","at":99999999999999999999,"url":"https://a.example/"})",
  };
  std::int64_t now = 1000;
  for (const char* record : records) {
    set(keys::kBrowserTab, record);
    sampler->tick(now += 5);
    EXPECT_EQ(activity_current(app_)->at("url"), "") << record;
  }
  set(keys::kBrowserTab, R"( {"app_key":"org.chromium.Chromium","at":)" + std::to_string(now) +
                             R"(,"title":"t","url":"https://a.example/x"} )");
  // This record is 5 seconds old at the tick and names the application in front. The spaces around
  // the object do not make it invalid.
  sampler->tick(now + 5);
  EXPECT_EQ(activity_current(app_)->at("url"), "https://a.example/x");
}

TEST_F(SamplerWithStore, ThisProgramInFrontIsNotRecorded) {
  // Carries the real process id of the test, so the check runs against what the sampler takes as
  // its own process.
  platform::fake::set_front(platform::FrontWindow{::getpid(), "/proc/self/exe", "tovarin", "Tovarin Time", ""});
  auto sampler = start();
  sampler->tick(1000);
  EXPECT_FALSE(activity_current(app_));
  EXPECT_EQ(get(keys::kActivityCurrentApp), "");
}

TEST_F(SamplerWithStore, AnUnavailableStoreStopsTheTick) {
  auto sampler = start();
  sampler->tick(1000);
  (void)db_->with([](db::Connection&) -> Status { throw 1; });
  // The exception thrown inside with is what makes the store unavailable; no file is damaged for
  // this.
  ASSERT_TRUE(db_->unavailable());
  sampler->tick(1005);
  sampler->tick(1010);
  EXPECT_EQ(activity_current(app_)->at("startedAt"), 1000);  // left as it was
}

TEST_F(SamplerWithStore, FlushInsertsUntilItSucceedsAndThenOnlyUpdates) {
  // The 0 is the block's id and means that it has no row yet. In the calls below, the comma drops
  // whatever flush gives and hands with the Status it expects.
  OpenBlock block{"editor", "Editor", "a", "", 0, 1000, 1010, 1000, 1, 2};
  // With the table renamed away, each insert fails. The id must stay 0, so that a later flush
  // inserts again, while flushed_at moves on to the block's end even after a failure.
  exec("ALTER TABLE activity RENAME TO activity_away");
  for (std::int64_t end : {1010, 1015}) {
    block.ended_at = end;
    (void)db_->with([&](db::Connection& c) { return flush(c, block), Status{}; });
    EXPECT_EQ(block.id, 0);
    EXPECT_EQ(block.flushed_at, end);
  }
  exec("ALTER TABLE activity_away RENAME TO activity");
  (void)db_->with([&](db::Connection& c) { return flush(c, block), Status{}; });
  ASSERT_NE(block.id, 0);
  std::int64_t id = block.id;
  // The second write is an update of the same row: it takes the new title and end but leaves the
  // application name as first inserted, so "Renamed" never reaches the table.
  block.title = "b";
  block.app = "Renamed";
  block.ended_at = 1400;
  (void)db_->with([&](db::Connection& c) { return flush(c, block), Status{}; });
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(rows()[0].title, "b");
  EXPECT_EQ(rows()[0].app, "Editor");
  EXPECT_EQ(rows()[0].ended_at, 1400);

  // With the row gone, the update matches nothing. The block keeps its id and no new row appears,
  // so deleted activity does not come back through a block that is still open.
  exec("DELETE FROM activity");
  (void)db_->with([&](db::Connection& c) { return flush(c, block), Status{}; });
  EXPECT_EQ(block.id, id);
  EXPECT_TRUE(rows().empty());
}

TEST_F(SamplerWithStore, PublishAppWritesOnlyChangesAndRetriesFailures) {
  // The pair last written successfully. publish_app compares against it instead of reading the
  // store, which is why the foreign value set below survives a call with the same pair.
  AppPair last;
  publish_app(*db_, last, {"editor", "Editor"});
  EXPECT_EQ(last, (AppPair{"editor", "Editor"}));
  set(keys::kActivityCurrentApp, "changed elsewhere");
  publish_app(*db_, last, {"editor", "Editor"});
  EXPECT_EQ(get(keys::kActivityCurrentApp), "changed elsewhere");  // same pair: no write

  // Refuses the name key alone, so one half of the pair fails. last then has to keep the old pair:
  // had it moved to the empty one, the next call would see no change and never retry.
  exec("CREATE TRIGGER refuse_name BEFORE UPDATE ON meta WHEN NEW.key = 'activity_current_app_name' "
       "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  publish_app(*db_, last, {"", ""});
  EXPECT_EQ(last, (AppPair{"editor", "Editor"}));
  exec("DROP TRIGGER refuse_name");
  publish_app(*db_, last, {"", ""});
  EXPECT_EQ(last, AppPair{});
  EXPECT_EQ(get(keys::kActivityCurrentApp), "");
  EXPECT_EQ(get(keys::kActivityCurrentAppName), "");
}

// This App has no Current registered, unlike the one in SamplerWithStore. Asking early gives an
// empty answer rather than an error.
TEST(ActivityCurrent, NullBeforeTheSamplerRegistersItsState) {
  fw::fake::FakeApp app;
  EXPECT_FALSE(activity_current(app));
}

}  // namespace
}  // namespace tt::watch
