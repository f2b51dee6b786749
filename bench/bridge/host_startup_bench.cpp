// Host start-up as browsers run it: one fresh host process per message (start, answer, exit). A
// ping answers without the store; a tab report opens the store (in a HOME of its own) and writes
// the tab, into an empty store and into one holding a history of finished entries. Every
// iteration runs /bin/true, started the same way with the same input, right before the host, so
// whatever load the machine carries falls on both alike; the iteration time is the host's, the
// counters give /bin/true's mean and the ratio. A tab report is paired with its floor as well: a
// bare program storing the same message through SQLite alone (bare_tab_write), run right after.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <chrono>

#include "framework/paths.h"
#include "src/db/store.h"
#include "tests/bridge/support.h"

namespace {

using tt::bridge::testing::frame;
using tt::bridge::testing::ProcessSpec;
using tt::bridge::testing::run_process;
using tt::bridge::testing::TempDir;

double timed(const ProcessSpec& spec, const std::string* expected, benchmark::State& state) {
  const auto started = std::chrono::steady_clock::now();
  auto run = run_process(spec);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (run.status != 0 || (expected && run.output != *expected)) state.SkipWithError("unexpected exit status or answer");
  return seconds;
}

std::filesystem::path store_file(const std::filesystem::path& home) {
  return home / ".local/share" / tt::fw::kAppIdentifier / tt::db::kStoreFileName;
}

// Adds `count` finished entries to the store the first host run made.
void add_history(const std::filesystem::path& home, std::int64_t count, benchmark::State& state) {
  const auto file = store_file(home);
  sqlite3* db = nullptr;
  const std::string sql =
      "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < " + std::to_string(count) +
      ") INSERT INTO entries (id, project_id, spent_on, seconds, started_at, ended_at, dirty) "
      "SELECT printf('e%08d', i), 'p', '2026-01-01', 60, i * 60, i * 60 + 60, 0 FROM n";
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK || sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
    state.SkipWithError(db ? sqlite3_errmsg(db) : "could not open the store");
  sqlite3_close(db);
}

// Times the host, with /bin/true before it in every iteration, and `floor` after it when given:
// another program answering the same input, whose mean and ratio become counters as well.
void paired(benchmark::State& state, const std::string& message, const std::string& answer,
            std::int64_t history = 0, const char* floor = nullptr) {
  TempDir home;
  const std::vector<std::string> env{"HOME=" + home.path().string()};
  const std::string input = frame(message);
  const ProcessSpec host{{TOVARIN_TIME_BINARY, "chrome-extension://cemgaopbkhdjfilnmcpegaokbdhjflin/"},
                         TOVARIN_TIME_BINARY, env, input};
  const ProcessSpec bin_true{{"/bin/true"}, "/bin/true", env, input};
  const ProcessSpec floor_run{{floor ? floor : "", store_file(home.path()).string()}, floor ? floor : "", env, input};
  const std::string expected = frame(answer);
  (void)timed(host, &expected, state);  // the store exists from here on, as it does for a browser
  if (history > 0) add_history(home.path(), history, state);
  double host_total = 0, true_total = 0, floor_total = 0;
  for (auto _ : state) {
    true_total += timed(bin_true, nullptr, state);
    const double host_seconds = timed(host, &expected, state);
    host_total += host_seconds;
    state.SetIterationTime(host_seconds);
    if (floor) floor_total += timed(floor_run, &expected, state);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["bin_true_us"] = true_total / n * 1e6;
  state.counters["x_bin_true"] = host_total / true_total;
  if (floor) {
    state.counters["bare_write_us"] = floor_total / n * 1e6;
    state.counters["x_bare_write"] = host_total / floor_total;
  }
}

void BM_PingThroughFreshHost(benchmark::State& state) {
  paired(state, R"({"type":"ping"})", R"({"app":"tovarin-time","ok":true})");
}

void BM_TabReportThroughFreshHost(benchmark::State& state) {
  paired(state, R"({"type":"tab","url":"https://example.org/docs/page","title":"Docs"})", R"({"ok":true})",
         state.range(0), TT_BARE_TAB_WRITE);
}

BENCHMARK(BM_PingThroughFreshHost)->Unit(benchmark::kMicrosecond)->UseManualTime();
// The argument: finished entries in the store.
BENCHMARK(BM_TabReportThroughFreshHost)->Arg(0)->Arg(100000)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
