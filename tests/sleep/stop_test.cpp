/*
 * Checks stop_running_timer_if by putting settings and timer rows into the fixture's store,
 * calling it and reading the rows back. running() and stored() both go through db_, so the
 * assertions judge what was persisted and not what a call returned. The last test works without
 * the fixture and covers an app that was given no store.
 */
#include <gtest/gtest.h>

#include "core/clock.h"
#include "src/db/entries.h"
#include "src/sleep/sleep.h"
#include "tests/watch/fixture.h"

namespace tt::sleep {
namespace {

class StopTimer : public testing::StoreFixture {
 protected:
  // Saves seconds 42 and updated_at 77 as marker values, so that a test can tell a field that
  // stopping recomputes from one it leaves alone.
  db::Entry running(const std::string& id, std::int64_t started_at, std::int64_t parallel = 0) {
    db::Entry entry;
    entry.id = id;
    entry.user_id = "u1";
    entry.project_id = "p1";
    entry.spent_on = "2026-12-21";
    entry.started_at = started_at;
    entry.parallel = parallel;
    entry.seconds = 42;
    entry.updated_at = 77;
    EXPECT_TRUE(db_->with([&](db::Connection& c) { return db::save(c, entry); }).ok());
    return entry;
  }
  db::Entry stored(const std::string& id) {
    auto rows = db_->with([&](db::Connection& c) { return db::query(c, "WHERE id = ?1", std::string_view(id)); });
    EXPECT_TRUE(rows.ok() && rows->size() == 1);
    // A missing row fails the expectation above but still gives a default Entry, so front() is not
    // called on an empty result.
    return rows.ok() && !rows->empty() ? rows->front() : db::Entry{};
  }
};

TEST_F(StopTimer, OnlyTheExactOneSwitchesItOn) {
  for (const char* value : {"0", "true", "1 ", " 1", "01", ""}) {
    set(kStopOnQuit, value);
    running("E1", 1000);
    stop_running_timer_if(app_, kStopOnQuit);
    EXPECT_FALSE(stored("E1").ended_at) << "value '" << value << "'";
  }
  // Removes the row itself: an absent setting must count as off, just like an empty one.
  exec("DELETE FROM meta WHERE key = 'setting:stop_on_quit'");
  stop_running_timer_if(app_, kStopOnQuit);
  EXPECT_FALSE(stored("E1").ended_at);
}

TEST_F(StopTimer, EndsThePrimaryTimerAndLeavesParallelOnes) {
  set(kStopOnSleep, "1");
  std::int64_t start = unix_now() - 600;
  running("PRIMARY", start);
  running("PARALLEL", start, 1);
  // conflict and dirty are set so that stopping has to change them; server_id and locked are set
  // so that it has to keep them.
  exec("UPDATE entries SET conflict = 'refused', dirty = 0, server_id = 'S9', locked = 1 WHERE id = 'PRIMARY'");
  std::int64_t before = unix_now();

  stop_running_timer_if(app_, kStopOnSleep);

  db::Entry primary = stored("PRIMARY");
  ASSERT_TRUE(primary.ended_at);
  // The end time is read from the clock inside the call, so it can only be bounded from both
  // sides. With a start 600 seconds back, seconds becomes about 600 in place of the 42.
  EXPECT_GE(*primary.ended_at, before);
  EXPECT_LE(*primary.ended_at, unix_now());
  EXPECT_EQ(primary.seconds, *primary.ended_at - start);
  EXPECT_EQ(primary.dirty, 1);
  EXPECT_FALSE(primary.conflict);
  EXPECT_EQ(primary.rev, 1);
  EXPECT_EQ(primary.server_id, std::optional<std::string>("S9"));
  EXPECT_EQ(primary.user_id, "u1");
  EXPECT_EQ(primary.locked, 1);
  EXPECT_EQ(primary.updated_at, 77);
  EXPECT_FALSE(stored("PARALLEL").ended_at);

  // A second request finds nothing running and changes nothing.
  stop_running_timer_if(app_, kStopOnSleep);
  EXPECT_EQ(stored("PRIMARY"), primary);
}

TEST_F(StopTimer, ATimerStartedInTheFutureEndsAtItsStart) {
  set(kStopOnQuit, "1");
  // Ending at the current time would give -3600 seconds; the end is moved to the start instead,
  // which gives 0.
  std::int64_t start = unix_now() + 3600;
  running("FUTURE", start);
  stop_running_timer_if(app_, kStopOnQuit);
  EXPECT_EQ(stored("FUTURE").ended_at, start);
  EXPECT_EQ(stored("FUTURE").seconds, 0);
}

TEST_F(StopTimer, EachSettingGuardsItsOwnTrigger) {
  set(kStopOnSleep, "1");
  running("E1", 1000);
  stop_running_timer_if(app_, kStopOnQuit);
  EXPECT_FALSE(stored("E1").ended_at);
  stop_running_timer_if(app_, kStopOnSleep);
  EXPECT_TRUE(stored("E1").ended_at);
}

TEST(StopTimerWithoutStore, DoesNothing) {
  fw::fake::FakeApp app;
  stop_running_timer_if(app, kStopOnQuit);
  EXPECT_TRUE(app.events().empty());
}

}  // namespace
}  // namespace tt::sleep
