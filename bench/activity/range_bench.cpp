// Reading one day and one week of activity, early, midway and late in 30 days of activity
// recorded in 5-second blocks, beside the bare statements: the store's own query and the plain
// overlap test that walks every block on one side of the range.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/temp_store.h"
#include "src/db/activity.h"

namespace {

using namespace tt::db;

constexpr std::int64_t kStart = 1'764'547'200;  // a midnight, UTC
constexpr std::int64_t kDay = 86'400;
constexpr int kDays = 30;
constexpr int kBlockSeconds = 5;

using tt::bench::check;

// 30 days of 5-second blocks of 23 applications, a third of them with a page address.
const std::string kFill =
    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < " +
    std::to_string(kDays * kDay / kBlockSeconds) +
    ") INSERT INTO activity (app_key, app, title, url, keys, clicks, started_at, ended_at) "
    "SELECT 'org.example.app' || (i % 23), 'app' || (i % 23), 'Document ' || (i % 311) || ' - Editor', "
    "CASE WHEN i % 3 = 0 THEN 'https://example.org/docs/page' ELSE '' END, i % 17, i % 5, " +
    std::to_string(kStart) + " + i * " + std::to_string(kBlockSeconds) + ", " + std::to_string(kStart) +
    " + (i + 1) * " + std::to_string(kBlockSeconds) + " FROM n";

struct ActivityStore : tt::bench::TempStore {
  ActivityStore() : TempStore("tt-range-bench") {
    auto held = db->lock();
    sqlite3* handle = held->connection().handle();
    check(sqlite3_exec(handle, kFill.c_str(), nullptr, nullptr, nullptr), handle);
  }
};

ActivityStore& store() {
  static ActivityStore instance;
  return instance;
}

// The range of the benchmark's arguments: days from the first recorded one, and how many days.
std::int64_t range_from(const benchmark::State& state) { return kStart + state.range(0) * kDay; }
std::int64_t range_to(const benchmark::State& state) { return range_from(state) + state.range(1) * kDay; }

void BM_activity_for_range(benchmark::State& state) {
  Db& db = *store().db;
  std::size_t rows = 0;
  for (auto _ : state) {
    auto read = activity_for_range(db, range_from(state), range_to(state));
    if (!read) state.SkipWithError(read.error().c_str());
    rows = read ? read->size() : 0;
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = static_cast<double>(rows);
}

const char* const kStoreStatement =
    "SELECT id, app_key, app, title, url, keys, clicks, started_at, ended_at FROM activity "
    "WHERE ended_at > ?1 AND started_at < ?2 "
    "AND started_at > ?1 - (SELECT COALESCE(MAX(ended_at - started_at), 0) FROM activity) "
    "ORDER BY started_at";

// Steps every row and reads each column, as a reader of the rows must.
void run_bare(benchmark::State& state, const char* sql) {
  auto held = store().db->lock();
  sqlite3* handle = held->connection().handle();
  sqlite3_stmt* stmt = nullptr;
  check(sqlite3_prepare_v3(handle, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr), handle);
  std::int64_t rows = 0;
  for (auto _ : state) {
    sqlite3_bind_int64(stmt, 1, range_from(state));
    sqlite3_bind_int64(stmt, 2, range_to(state));
    rows = 0;
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      for (int c = 0; c < columns; ++c) {
        if (sqlite3_column_type(stmt, c) == SQLITE_TEXT) benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
        else benchmark::DoNotOptimize(sqlite3_column_int64(stmt, c));
      }
      ++rows;
    }
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  state.counters["rows"] = static_cast<double>(rows);
}

// The store's statement, each row copied into an ActivityRow as any reader that keeps the rows must.
void BM_store_statement_bare_copied(benchmark::State& state) {
  auto held = store().db->lock();
  sqlite3* handle = held->connection().handle();
  sqlite3_stmt* stmt = nullptr;
  check(sqlite3_prepare_v3(handle, kStoreStatement, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr), handle);
  auto text = [&](int c) { return std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)), sqlite3_column_bytes(stmt, c)); };
  std::size_t rows = 0;
  for (auto _ : state) {
    sqlite3_bind_int64(stmt, 1, range_from(state));
    sqlite3_bind_int64(stmt, 2, range_to(state));
    std::vector<ActivityRow> out;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      out.push_back({sqlite3_column_int64(stmt, 0), text(1), text(2), text(3), text(4), sqlite3_column_int64(stmt, 5),
                     sqlite3_column_int64(stmt, 6), sqlite3_column_int64(stmt, 7), sqlite3_column_int64(stmt, 8)});
    }
    sqlite3_reset(stmt);
    rows = out.size();
    benchmark::DoNotOptimize(out);
  }
  sqlite3_finalize(stmt);
  state.counters["rows"] = static_cast<double>(rows);
}

void BM_store_statement_bare(benchmark::State& state) {
  run_bare(state, kStoreStatement);
}

void BM_overlap_statement_bare(benchmark::State& state) {
  run_bare(state,
           "SELECT id, app_key, app, title, url, keys, clicks, started_at, ended_at FROM activity "
           "WHERE ended_at > ?1 AND started_at < ?2 ORDER BY started_at");
}

// One day at the start, in the middle and at the end of the history; one week in the middle and at the end.
void ranges(benchmark::internal::Benchmark* b) {
  b->ArgNames({"day", "days"});
  for (auto [day, days] : {std::pair{0, 1}, {15, 1}, {29, 1}, {12, 7}, {23, 7}}) b->Args({day, days});
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_activity_for_range)->Apply(ranges);
BENCHMARK(BM_store_statement_bare)->Apply(ranges);
BENCHMARK(BM_store_statement_bare_copied)->Apply(ranges);
BENCHMARK(BM_overlap_statement_bare)->Apply(ranges);

}  // namespace

BENCHMARK_MAIN();
