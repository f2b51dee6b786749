// Store operations beside the bare prepared statement each one wraps, over stores of 10,000 and
// 100,000 entries (the first argument) with 30 days of activity recorded in 5-second blocks. The
// bare statements build the same rows as the store into a new result vector per call, reserved
// for the rows expected, as every caller of the store gets one.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/temp_store.h"
#include "src/db/activity.h"
#include "src/db/entries.h"

namespace {

using namespace tt::db;

// Two years of 365 days. entry_day divides by 365 to find the year, so this holds only while the
// years covered, 2025 and 2026, are not leap years.
constexpr int kEntryDays = 730;
constexpr std::int64_t kActivityStart = 1'764'547'200;  // a midnight, UTC
constexpr int kActivityDays = 30;
constexpr int kBlockSeconds = 5;
// Day index 530 in entry_day's numbering, so it holds the entries with i % 730 == 530: 13 of
// 10,000 (530, 1260, up to 9290) and 137 of 100,000. The day benchmarks fail on an empty result,
// so a new value must stay within 2025 and 2026.
constexpr const char* kDay = "2026-06-15";  // one of the entry days

// The zero padding to 18 digits makes text order equal to numeric order, so ORDER BY id returns
// entries in the order of i. The result is 26 characters, which fits the buffer with its
// terminator.
std::string entry_id(int i) {
  char id[32];
  std::snprintf(id, sizeof id, "01JBENCH%018d", i);
  return id;
}

std::string entry_day(int i) {
  // Consecutive days of 2025 and 2026, ~137 entries each.
  static const int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // For i = 530 the year is 2025 + 530 / 365 = 2026 and 165 days remain. Taking off January to May
  // (151 days) leaves 14 with month at 5, which prints as 2026-06-15. The remainder is below 365,
  // the sum of the table, so the loop stops before month passes December.
  int day = i % kEntryDays;
  int year = 2025 + day / 365;
  day %= 365;
  int month = 0;
  while (day >= month_days[month]) day -= month_days[month++];
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month + 1, day + 1);
  return text;
}

using tt::bench::check;

// The store file, filled once per process, removed at exit.
struct BenchStore : tt::bench::TempStore {
  int entries;

  // The TempStore base is built first, so db is there when fill() runs, and the member entries has
  // its value by then too.
  explicit BenchStore(int entries) : TempStore("tt-db-bench"), entries(entries) { fill(); }

  // Writes both tables in one transaction under one hold of the lock. Without the BEGIN, each of
  // the more than 500,000 inserts would commit by itself.
  void fill() {
    auto held = db->lock();
    sqlite3* handle = held->connection().handle();
    check(sqlite3_exec(handle, "BEGIN", nullptr, nullptr, nullptr), handle);
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(handle,
                             "INSERT INTO entries (id, server_id, project_id, activity_id, spent_on, "
                             "seconds, notes, started_at, ended_at, dirty, updated_at) "
                             "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
                             -1, &insert, nullptr),
          handle);
    for (int i = 0; i < entries; ++i) {
      const std::string id = entry_id(i);
      const std::string day = entry_day(i);
      const std::string notes = "Worked on item " + std::to_string(i % 977);
      const std::string project = "project-" + std::to_string(i % 40);
      // Entries start a minute apart and last 30 minutes, so neighbours overlap. These times are
      // independent of spent_on, which comes from entry_day. The LL suffix makes the product
      // 64-bit.
      const std::int64_t start = kActivityStart + i * 60LL;
      sqlite3_bind_text(insert, 1, id.c_str(), -1, SQLITE_TRANSIENT);
      // The concatenated string dies at the end of this statement, before the step, so SQLite has
      // to take its own copy. SQLITE_STATIC is enough for the literal two lines below.
      sqlite3_bind_text(insert, 2, ("srv-" + id).c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 3, project.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 4, "activity-3", -1, SQLITE_STATIC);
      sqlite3_bind_text(insert, 5, day.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(insert, 6, 1800);
      sqlite3_bind_text(insert, 7, notes.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(insert, 8, start);
      sqlite3_bind_int64(insert, 9, start + 1800);
      // Every hundredth entry is unsent, which makes 100 in the store of 10,000. The outbox
      // benchmarks demand exactly 50 rows, so the smallest store must keep at least that many.
      sqlite3_bind_int64(insert, 10, i % 100 == 0 ? 1 : 0);  // 1,000 unsent entries
      sqlite3_bind_int64(insert, 11, start + 1800);
      // A successful insert steps to SQLITE_DONE, not SQLITE_OK, so check has to accept both.
      check(sqlite3_step(insert), handle);
      // A statement that has been stepped refuses new bindings until it is reset.
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);

    check(sqlite3_prepare_v2(handle,
                             "INSERT INTO activity (app_key, app, title, url, keys, clicks, started_at, ended_at) "
                             "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                             -1, &insert, nullptr),
          handle);
    // 30 days of 17,280 blocks each, 518,400 rows, whatever the number of entries.
    const std::int64_t blocks = std::int64_t{kActivityDays} * 86'400 / kBlockSeconds;
    for (std::int64_t i = 0; i < blocks; ++i) {
      const std::string app = "org.example.app" + std::to_string(i % 23);
      const std::string title = "Document " + std::to_string(i % 311) + " - Editor";
      const std::int64_t start = kActivityStart + i * kBlockSeconds;
      sqlite3_bind_text(insert, 1, app.c_str(), -1, SQLITE_TRANSIENT);
      // Skips the 12 characters of "org.example.", so "org.example.app7" gives the name "app7".
      sqlite3_bind_text(insert, 2, app.c_str() + 12, -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 3, title.c_str(), -1, SQLITE_TRANSIENT);
      // One block in three (i = 0, 3, 6 and so on) carries the address. Both branches are
      // literals, so no copy is needed.
      sqlite3_bind_text(insert, 4, i % 3 ? "" : "https://example.org/docs/page", -1, SQLITE_STATIC);
      sqlite3_bind_int64(insert, 5, i % 17);
      sqlite3_bind_int64(insert, 6, i % 5);
      sqlite3_bind_int64(insert, 7, start);
      // Each block ends where the next starts, leaving no gaps. With the strict comparisons of the
      // range query, a range from midnight to midnight therefore matches exactly that day's 17,280
      // blocks.
      sqlite3_bind_int64(insert, 8, start + kBlockSeconds);
      check(sqlite3_step(insert), handle);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    check(sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr), handle);
  }
};

// One store per entry count, filled on first use.
BenchStore& store(int entries) {
  // Benchmarks with the same entry count share one store for the life of the process, so rows
  // changed by the save benchmarks stay changed for those that run later.
  static std::map<int, std::unique_ptr<BenchStore>> stores;
  // A count not seen before gets a null pointer here, which marks the store as still to be filled.
  // The benchmarks call store() ahead of their loops, so the filling is not timed.
  auto& slot = stores[entries];
  if (!slot) slot = std::make_unique<BenchStore>(entries);
  return *slot;
}

// A bare statement prepared once on the store's own connection.
struct Bare {
  sqlite3_stmt* stmt = nullptr;
  // The lock is held only while preparing. Users of the statement take it again in every
  // iteration, so they must not hold it while constructing a Bare.
  Bare(BenchStore& store, const std::string& sql) {
    auto held = store.db->lock();
    check(sqlite3_prepare_v3(held->connection().handle(), sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr),
          held->connection().handle());
  }
  ~Bare() { sqlite3_finalize(stmt); }
};

// The length comes from SQLite and not from a search for the terminator, so a zero byte inside the
// text would be kept.
std::optional<std::string> text_or_null(sqlite3_stmt* stmt, int c) {
  if (sqlite3_column_type(stmt, c) == SQLITE_NULL) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)), sqlite3_column_bytes(stmt, c));
}
std::string text(sqlite3_stmt* stmt, int c) { return text_or_null(stmt, c).value_or(""); }
// sqlite3_column_int64 reads NULL as 0, so the type is tested first to keep a missing time apart
// from a time of 0.
std::optional<std::int64_t> int_or_null(sqlite3_stmt* stmt, int c) {
  if (sqlite3_column_type(stmt, c) == SQLITE_NULL) return std::nullopt;
  return sqlite3_column_int64(stmt, c);
}

// Steps every row of kEntryColumns into a new vector, as the store builds its entries.
std::vector<Entry> read_entries(sqlite3_stmt* s, std::size_t expected) {
  std::vector<Entry> rows;
  // With enough room reserved, the vector never reallocates while rows are added, and each row is
  // filled in place through the reference from emplace_back.
  rows.reserve(expected);
  while (sqlite3_step(s) == SQLITE_ROW) {
    Entry& e = rows.emplace_back();
    // The column numbers follow the order of the list in kEntryColumns. Adding or moving a column
    // there means renumbering here.
    e.id = text(s, 0);
    e.server_id = text_or_null(s, 1);
    e.user_id = text(s, 2);
    e.project_id = text(s, 3);
    e.activity_id = text_or_null(s, 4);
    e.task_id = text_or_null(s, 5);
    e.ticket_id = text_or_null(s, 6);
    e.spent_on = text(s, 7);
    e.seconds = sqlite3_column_int64(s, 8);
    e.notes = text(s, 9);
    e.billable = sqlite3_column_int64(s, 10);
    e.started_at = int_or_null(s, 11);
    e.ended_at = int_or_null(s, 12);
    e.parallel = sqlite3_column_int64(s, 13);
    e.locked = sqlite3_column_int64(s, 14);
    e.dirty = sqlite3_column_int64(s, 15);
    e.conflict = text_or_null(s, 16);
    e.updated_at = sqlite3_column_int64(s, 17);
    e.deleted = sqlite3_column_int64(s, 18);
    e.rev = sqlite3_column_int64(s, 19);
  }
  // Ends the read and readies the statement for the next iteration's bindings. Any result other
  // than a row ends the loop above, an error included, so callers judge the outcome by the number
  // of rows.
  sqlite3_reset(s);
  return rows;
}

// Expects the nine columns in the order that BM_activity_for_range_bare selects them. Like
// read_entries, it leaves the statement reset.
std::vector<ActivityRow> read_activity(sqlite3_stmt* s, std::size_t expected) {
  std::vector<ActivityRow> rows;
  rows.reserve(expected);
  while (sqlite3_step(s) == SQLITE_ROW) {
    ActivityRow& a = rows.emplace_back();
    a.id = sqlite3_column_int64(s, 0);
    a.app_key = text(s, 1);
    a.app = text(s, 2);
    a.title = text(s, 3);
    a.url = text(s, 4);
    a.keys = sqlite3_column_int64(s, 5);
    a.clicks = sqlite3_column_int64(s, 6);
    a.started_at = sqlite3_column_int64(s, 7);
    a.ended_at = sqlite3_column_int64(s, 8);
  }
  sqlite3_reset(s);
  return rows;
}

// Ends in a space, so that a WHERE clause can be appended directly.
const std::string kEntryColumns =
    "SELECT id, server_id, user_id, project_id, activity_id, task_id, ticket_id, spent_on, "
    "seconds, notes, billable, started_at, ended_at, parallel, locked, dirty, conflict, "
    "updated_at, deleted, rev FROM entries ";

// Builds a changed version of entry i: id, project and day match what fill() stored, while notes
// and length differ. For i = 8 the length is 1800 + 8 % 7 = 1801 seconds. As the id already
// exists, saving it updates a row and the store does not grow.
Entry edited(int i) {
  Entry e;
  e.id = entry_id(i);
  e.project_id = "project-" + std::to_string(i % 40);
  e.activity_id = "activity-3";
  e.spent_on = entry_day(i);
  e.seconds = 1800 + i % 7;
  e.notes = "Edited item " + std::to_string(i);
  e.started_at = kActivityStart + i * 60LL;
  e.ended_at = *e.started_at + e.seconds;
  e.updated_at = *e.ended_at;
  return e;
}

void BM_entry_save(benchmark::State& state) {
  BenchStore& bench = store(static_cast<int>(state.range(0)));
  int i = 1;
  for (auto _ : state) {
    const Entry e = edited(i);
    // 7919 shares no factor with 10,000 or 100,000, so the walk visits every entry before it
    // repeats one, in scattered order: 1, 7920, 5839 and so on in the smaller store.
    i = (i + 7919) % bench.entries;
    auto saved = entry_save(*bench.db, e);
    if (!saved) state.SkipWithError(saved.error().c_str());
  }
}

void BM_entry_save_bare(benchmark::State& state) {
  BenchStore& bench = store(static_cast<int>(state.range(0)));
  // On a conflict, server_id, user_id and locked are missing from the update list, so the stored
  // values survive and the NULL bound for server_id does not erase the one fill() wrote. Every
  // save also marks the row unsent, clears its conflict and raises rev by one.
  Bare bare(bench,
      "INSERT INTO entries (id, server_id, user_id, project_id, activity_id, task_id, ticket_id, "
      "spent_on, seconds, notes, billable, started_at, ended_at, parallel, locked, updated_at, "
      "deleted, dirty, conflict) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, 1, NULL) "
      "ON CONFLICT(id) DO UPDATE SET project_id = excluded.project_id, activity_id = excluded.activity_id, "
      "task_id = excluded.task_id, ticket_id = excluded.ticket_id, spent_on = excluded.spent_on, "
      "seconds = excluded.seconds, notes = excluded.notes, billable = excluded.billable, "
      "started_at = excluded.started_at, ended_at = excluded.ended_at, parallel = excluded.parallel, "
      "updated_at = excluded.updated_at, deleted = excluded.deleted, dirty = 1, conflict = NULL, "
      "rev = rev + 1");
  sqlite3_stmt* s = bare.stmt;
  // Starts one entry after BM_entry_save and takes the same stride, so both walks are equally
  // scattered.
  int i = 2;
  for (auto _ : state) {
    const Entry e = edited(i);
    i = (i + 7919) % bench.entries;
    sqlite3_bind_text(s, 1, e.id.data(), static_cast<int>(e.id.size()), SQLITE_TRANSIENT);
    sqlite3_bind_null(s, 2);
    sqlite3_bind_text(s, 3, "", 0, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 4, e.project_id.data(), static_cast<int>(e.project_id.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 5, e.activity_id->data(), static_cast<int>(e.activity_id->size()), SQLITE_TRANSIENT);
    sqlite3_bind_null(s, 6);
    sqlite3_bind_null(s, 7);
    sqlite3_bind_text(s, 8, e.spent_on.data(), static_cast<int>(e.spent_on.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 9, e.seconds);
    sqlite3_bind_text(s, 10, e.notes.data(), static_cast<int>(e.notes.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 11, e.billable);
    sqlite3_bind_int64(s, 12, *e.started_at);
    sqlite3_bind_int64(s, 13, *e.ended_at);
    sqlite3_bind_int64(s, 14, e.parallel);
    sqlite3_bind_int64(s, 15, e.locked);
    sqlite3_bind_int64(s, 16, e.updated_at);
    sqlite3_bind_int64(s, 17, e.deleted);
    // Taken after binding and held through the step, the error message and the reset. The message
    // belongs to the connection, so another call on it could otherwise replace the text before it
    // is read.
    auto held = bench.db->lock();
    if (sqlite3_step(s) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(held->connection().handle()));
    sqlite3_reset(s);
  }
}

void BM_entries_outbox(benchmark::State& state) {
  Db& db = *store(static_cast<int>(state.range(0))).db;
  for (auto _ : state) {
    auto rows = entries_outbox(db, 50);
    // Fewer than 50 rows would mean a cheaper query was timed, so a short result counts as a
    // failure.
    if (!rows || rows->size() != 50) state.SkipWithError("outbox");
    benchmark::DoNotOptimize(rows);
  }
}

void BM_entries_outbox_bare(benchmark::State& state) {
  BenchStore& bench = store(static_cast<int>(state.range(0)));
  Bare bare(bench, kEntryColumns + "WHERE dirty = 1 ORDER BY id LIMIT ?1");
  for (auto _ : state) {
    auto held = bench.db->lock();
    sqlite3_bind_int64(bare.stmt, 1, 50);
    // The rows are declared after the lock, so they are freed before it is released, and both fall
    // within the timed iteration.
    auto rows = read_entries(bare.stmt, 50);
    if (rows.size() != 50) state.SkipWithError("outbox");
    benchmark::DoNotOptimize(rows);
  }
}

void BM_entries_for_day(benchmark::State& state) {
  Db& db = *store(static_cast<int>(state.range(0))).db;
  for (auto _ : state) {
    auto rows = entries_for_day(db, kDay);
    if (!rows || rows->empty()) state.SkipWithError("day");
    benchmark::DoNotOptimize(rows);
  }
}

void BM_entries_for_day_bare(benchmark::State& state) {
  BenchStore& bench = store(static_cast<int>(state.range(0)));
  Bare bare(bench, kEntryColumns + "WHERE spent_on = ?1 AND deleted = 0 ORDER BY id");
  // Gives 14 for 10,000 entries, where the day has 13, and 137 for 100,000, where it has 137, so
  // the reserved room suffices in both stores.
  const auto expected = static_cast<std::size_t>(bench.entries / kEntryDays + 1);
  for (auto _ : state) {
    auto held = bench.db->lock();
    sqlite3_bind_text(bare.stmt, 1, kDay, -1, SQLITE_TRANSIENT);
    auto rows = read_entries(bare.stmt, expected);
    if (rows.empty()) state.SkipWithError("day");
    benchmark::DoNotOptimize(rows);
  }
}

// The activity ranges, by the second argument: the first, a middle and the last day of the
// history, and all 30 days of it.
struct Range {
  std::int64_t from, to;
};
// Case 1 covers day 15 to day 16 counted from the start, and case 2 day 29 to day 30. Integer
// division is applied to the day count before it is multiplied, so every bound falls on a
// midnight.
Range range_of(std::int64_t which) {
  constexpr std::int64_t day = 86'400;
  switch (which) {
    case 0: return {kActivityStart, kActivityStart + day};
    case 1: return {kActivityStart + kActivityDays / 2 * day, kActivityStart + (kActivityDays / 2 + 1) * day};
    case 2: return {kActivityStart + (kActivityDays - 1) * day, kActivityStart + kActivityDays * day};
    default: return {kActivityStart, kActivityStart + kActivityDays * day};
  }
}
// Indexed by the same number that range_of takes, so the two must change together. range_of
// accepts any number through its default, but this array has only entries 0 to 3.
const char* const kRangeNames[] = {"first day", "middle day", "last day", "30 days"};

void BM_activity_for_range(benchmark::State& state) {
  Db& db = *store(static_cast<int>(state.range(0))).db;
  const Range range = range_of(state.range(1));
  state.SetLabel(kRangeNames[state.range(1)]);
  for (auto _ : state) {
    auto rows = activity_for_range(db, range.from, range.to);
    if (!rows || rows->empty()) state.SkipWithError("range");
    benchmark::DoNotOptimize(rows);
  }
}

void BM_activity_for_range_bare(benchmark::State& state) {
  BenchStore& bench = store(static_cast<int>(state.range(0)));
  const Range range = range_of(state.range(1));
  state.SetLabel(kRangeNames[state.range(1)]);
  // The third condition gives started_at a lower bound without losing rows: a block that ends
  // after ?1 and is no longer than the longest one must start after ?1 minus that length. With
  // 5-second blocks and a range from 1000, only starts after 995 qualify.
  Bare bare(bench,
      "SELECT id, app_key, app, title, url, keys, clicks, started_at, ended_at FROM activity "
      "WHERE ended_at > ?1 AND started_at < ?2 "
      "AND started_at > ?1 - (SELECT COALESCE(MAX(ended_at - started_at), 0) FROM activity) "
      "ORDER BY started_at");
  // One more than the blocks that fit: 17,281 for a day, which matches 17,280, and 518,401 for all
  // 30 days.
  const auto expected = static_cast<std::size_t>((range.to - range.from) / kBlockSeconds + 1);
  for (auto _ : state) {
    auto held = bench.db->lock();
    sqlite3_bind_int64(bare.stmt, 1, range.from);
    sqlite3_bind_int64(bare.stmt, 2, range.to);
    auto rows = read_activity(bare.stmt, expected);
    if (rows.empty()) state.SkipWithError("range");
    benchmark::DoNotOptimize(rows);
  }
}

void Sizes(benchmark::internal::Benchmark* b) { b->ArgName("entries")->Arg(10'000)->Arg(100'000); }
void SizesAndRanges(benchmark::internal::Benchmark* b) {
  // Every size is combined with every range, eight runs in all. The second list holds the numbers
  // known to range_of and kRangeNames.
  b->ArgNames({"entries", "range"})->ArgsProduct({{10'000, 100'000}, {0, 1, 2, 3}});
}

// Registered ahead of the reads, the saves by default run first on the shared stores, so the
// outbox benchmarks find more unsent entries than fill() wrote.
BENCHMARK(BM_entry_save)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_entry_save_bare)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_entries_outbox)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_entries_outbox_bare)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_entries_for_day)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_entries_for_day_bare)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_activity_for_range)->Apply(SizesAndRanges)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_activity_for_range_bare)->Apply(SizesAndRanges)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
