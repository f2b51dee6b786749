// The store handle's lock and unavailable mark, and the key/value table.

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "framework/fake/fake_app.h"
#include "src/db/store.h"
#include "tests/db/temp_folder.h"

namespace tt::db {
namespace {

// The tests declare their TempFolder before the store, so the store is destroyed first and its
// file is closed before the folder is removed.
std::shared_ptr<Db> fresh_db(const testing::TempFolder& temp) {
  auto opened = open(temp / "time.sqlite");
  EXPECT_TRUE(opened.ok()) << opened.error();
  return std::make_shared<Db>(std::move(*opened));
}

TEST(Meta, MissingKeyIsNoneAndASecondSetReplacesTheValue) {
  testing::TempFolder temp;
  auto db = fresh_db(temp);
  auto held = db->lock();
  ASSERT_TRUE(held.ok());
  Connection& c = held->connection();

  // A missing key is a successful read with an empty optional, not an error.
  EXPECT_EQ(meta_get(c, "setting:never").value(), std::nullopt);
  ASSERT_TRUE(meta_set(c, "setting:theme", "dark").ok());
  EXPECT_EQ(meta_get(c, "setting:theme").value(), std::optional<std::string>("dark"));
  // An empty text is a stored value and must not read back as missing.
  ASSERT_TRUE(meta_set(c, "setting:theme", "").ok());
  EXPECT_EQ(meta_get(c, "setting:theme").value(), std::optional<std::string>(""));
  // Keys and values are data, never SQL.
  ASSERT_TRUE(meta_set(c, "k'); DROP TABLE meta; --", "v'\"\n\xff").ok());
  // The byte 0xff is not valid UTF-8, so the value has to pass through without being checked or
  // converted.
  EXPECT_EQ(meta_get(c, "k'); DROP TABLE meta; --").value(),
            std::optional<std::string>("v'\"\n\xff"));
}

// The value is written through one lookup of the state and read through another.
TEST(Db, IsManagedStateThatEveryUserReachesAsOneInstance) {
  testing::TempFolder temp;
  fw::fake::FakeApp app(temp.path());
  ASSERT_TRUE(app.manage(fresh_db(temp)));
  auto db = app.state<Db>();
  ASSERT_TRUE(db);
  ASSERT_TRUE(db->with([](Connection& c) { return meta_set(c, "cursor", "42"); }).ok());
  EXPECT_EQ(app.state<Db>()->with([](Connection& c) { return meta_get(c, "cursor"); }).value(),
            std::optional<std::string>("42"));
}

TEST(Db, AHolderThatThrowsMarksTheStoreUnavailableForGood) {
  testing::TempFolder temp;
  auto db = fresh_db(temp);
  ASSERT_FALSE(db->unavailable());

  // The exception does not leave with(); it is turned into the unavailable error, and the store is
  // marked on the way.
  Status thrown = db->with([](Connection&) -> Status { throw std::runtime_error("bad"); });
  EXPECT_EQ(thrown.error(), kUnavailable);
  EXPECT_TRUE(db->unavailable());

  // The mark outlasts the failing call: later calls through with() and lock() are both refused
  // with the same text.
  auto after = db->with([](Connection& c) { return meta_get(c, "k"); });
  EXPECT_EQ(after.error(), kUnavailable);
  auto held = db->lock();
  ASSERT_FALSE(held.ok());
  EXPECT_EQ(held.error(), kUnavailable);
}

TEST(Db, AnExceptionThroughAnExplicitLockAlsoMarksIt) {
  testing::TempFolder temp;
  auto db = fresh_db(temp);
  try {
    auto held = db->lock();
    ASSERT_TRUE(held.ok());
    // No with() is involved here, so the mark has to be set when held is destroyed during
    // unwinding, which happens before the handler below runs.
    throw std::runtime_error("unwinding with the lock held");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(db->unavailable());
}

TEST(Db, AFailedOperationIsOnlyItsTextAndTheStoreStaysUsable) {
  testing::TempFolder temp;
  auto db = fresh_db(temp);
  // An error that is returned, unlike one that is thrown, leaves the mark alone. Code run under
  // the lock should therefore report ordinary SQL failures as a result.
  Status failed = db->with([](Connection& c) { return c.exec("SELECT * FROM nowhere"); });
  EXPECT_EQ(failed.error(), "no such table: nowhere");
  EXPECT_FALSE(db->unavailable());
  EXPECT_TRUE(db->with([](Connection& c) { return meta_set(c, "k", "v"); }).ok());
}

// The connection has no mutex of its own: only Db's lock keeps threads from using it at once.
TEST(Db, ThreadsSharingTheStoreAndAnotherProcessKeepEveryWrite) {
  testing::TempFolder temp;
  auto db = fresh_db(temp);
  constexpr int kThreads = 4;
  constexpr int kWrites = 20;
  std::vector<std::thread> writers;
  // Sized before the threads start, with one slot each, so the threads write their own element
  // without a lock and the vector never reallocates under them.
  std::vector<std::string> failures(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&, t] {
      for (int i = 0; i < kWrites; ++i) {
        const std::string key = "k" + std::to_string(t) + "-" + std::to_string(i);
        // Write and read take the lock separately, so other threads may come in between. That
        // cannot change the answer, because the thread and loop numbers make each key unique.
        Status written = db->with([&](Connection& c) { return meta_set(c, key, "v"); });
        auto read = db->with([&](Connection& c) { return meta_get(c, key); });
        if (!written || !read || *read != std::optional<std::string>("v")) failures[t] = key;
      }
    });
  }
  // The browser's host process writes its tab record meanwhile, through its own connection.
  std::thread host([&] {
    // Opened inside the thread and used only there, so this connection needs no lock of ours; the
    // two connections meet only in SQLite's file locking.
    auto own = open(temp / "time.sqlite");
    for (int i = 0; own && i < kWrites; ++i) (void)meta_set(*own, "browser_tab", std::to_string(i));
  });
  // The joins must come before failures is read, since they make the threads' writes visible here.
  for (auto& writer : writers) writer.join();
  host.join();
  for (const auto& failure : failures) EXPECT_EQ(failure, "");
  auto count = db->with([](Connection& c) -> Result<std::int64_t> {
    // The pattern leaves out the browser_tab row, so the expected count is 4 threads times 20
    // writes, 80.
    auto statement = c.prepare("SELECT count(*) FROM meta WHERE key LIKE 'k%'");
    if (!statement) return statement.failure();
    // Only a failed step is handled, because count(*) gives one row even for an empty table.
    if (auto row = statement->step(); !row) return row.failure();
    return statement->integer(0);
  });
  EXPECT_EQ(count.value(), kThreads * kWrites);
}

}  // namespace
}  // namespace tt::db
