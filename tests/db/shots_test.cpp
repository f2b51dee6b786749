// The screenshot index: insert, range reads and taking rows for file deletion.

#include <gtest/gtest.h>

#include <limits>

#include "src/db/shots.h"
#include "tests/db/store_fixture.h"

namespace tt::db {
namespace {

class Shots : public testing::StoreTest {
 protected:
  // The id 4242 is there to be ignored: the insert has to let the table choose one, which the
  // first test checks.
  void insert(std::int64_t taken_at, const std::string& path) {
    ShotRow row{4242, taken_at, path, "org.app", "App"};
    ASSERT_TRUE(db().with([&](Connection& c) { return shot_insert(c, row); }).ok());
  }
  std::vector<std::string> paths(std::int64_t from, std::int64_t to) {
    auto rows = db().with([&](Connection& c) { return shots_range(c, from, to); });
    EXPECT_TRUE(rows.ok()) << rows.error();
    std::vector<std::string> out;
    for (const auto& row : rows.value_or(std::vector<ShotRow>{})) out.push_back(row.path);
    return out;
  }
  Result<std::vector<std::string>> take_before(std::int64_t cutoff) {
    return db().with([&](Connection& c) { return shots_take_before(c, cutoff); });
  }
};

using Paths = std::vector<std::string>;

TEST_F(Shots, InsertGetsItsOwnIdAndRangeIsHalfOpenOldestFirst) {
  insert(300, "300-cccccc.jpg");
  insert(100, "100-aaaaaa.jpg");
  insert(200, "200-bbbbbb.jpg");
  // The row at 100 is inside and the one at 300 outside; moving both bounds up by one swaps that.
  // Adjoining ranges therefore share no row and miss none.
  EXPECT_EQ(paths(100, 300), (Paths{"100-aaaaaa.jpg", "200-bbbbbb.jpg"}));
  EXPECT_EQ(paths(101, 301), (Paths{"200-bbbbbb.jpg", "300-cccccc.jpg"}));

  auto rows = db().with([](Connection& c) { return shots_range(c, 0, 1000); });
  ASSERT_TRUE(rows.ok());
  // The oldest row was inserted second, hence the id 2 in the JSON below.
  EXPECT_NE(rows->front().id, 4242);
  EXPECT_EQ(to_json(rows->front()).dump(),
            R"({"id":2,"taken_at":100,"path":"100-aaaaaa.jpg","app_key":"org.app","app":"App"})");
}

TEST_F(Shots, TakeBeforeAnswersThePathsOfTheRowsItDeletes) {
  insert(100, "a.jpg");
  insert(200, "b.jpg");
  insert(300, "c.jpg");
  EXPECT_EQ(take_before(50).value(), Paths{});
  // The cutoff itself is kept: with 200, only the row at 100 goes and b.jpg stays.
  EXPECT_EQ(take_before(200).value(), Paths{"a.jpg"});
  EXPECT_EQ(paths(0, 1000), (Paths{"b.jpg", "c.jpg"}));
  auto all = take_before(std::numeric_limits<std::int64_t>::max()).value();
  // Sorted because the order of the returned paths is not part of what is checked.
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, (Paths{"b.jpg", "c.jpg"}));
  EXPECT_EQ(raw().scalar("SELECT count(*) FROM screenshots"), "0");
}

TEST_F(Shots, AFailedDeleteAnswersItsTextAndNoPaths) {
  insert(100, "a.jpg");
  // Another process holds the write lock beyond the busy timeout of this test's connection.
  auto other = raw();
  // BEGIN IMMEDIATE takes the write lock without changing anything, which is enough to block the
  // delete.
  ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), "");
  // With a timeout of zero SQLite reports the lock at once instead of retrying, so the test does
  // not wait.
  ASSERT_TRUE(db().with([](Connection& c) { return c.exec("PRAGMA busy_timeout = 0"); }).ok());
  auto taken = take_before(1000);
  // A caller must not receive paths here, or it would remove files whose rows are still in the
  // table, as the last check shows for a.jpg.
  ASSERT_FALSE(taken.ok());
  EXPECT_EQ(taken.error(), "database is locked");
  ASSERT_EQ(other.exec("ROLLBACK"), "");
  EXPECT_EQ(paths(0, 1000), Paths{"a.jpg"});
}

}  // namespace
}  // namespace tt::db
