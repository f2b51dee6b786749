// The sampler's cost: one tick of the rules alone, one full tick with the X probes and a real
// store file, and the process's CPU use over a stretch of idle desktop beside an idle process.
// Runs its own Xvfb and openbox in a private namespace (tests/watch/isolate.cpp).
// TT_IDLE_SECONDS sets the idle stretch (default 600).

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <cstdlib>
#include <memory>
#include <thread>

#include "framework/fake/fake_app.h"
#include "platform/linux/native.h"
#include "src/db/settings.h"
#include "src/db/store.h"
#include "src/watch/block.h"
#include "src/watch/sampler.h"
#include "tests/watch/x_session.h"

namespace tt::watch {
namespace {

namespace keys = db::settings;

std::filesystem::path make_dir() {
  char name[] = "/tmp/sampler-bench-XXXXXX";
  return ::mkdtemp(name) ? name : "/tmp";
}

// Xvfb, openbox, one client window, a store file and an App with the sampler's states.
struct Desktop {
  testing::XServer server;
  bool wm = server.up() && server.start_window_manager();
  testing::ChildWindow window{{std::string("editor\0Editor\0", 14), "notes.txt - Editor"}};
  std::filesystem::path dir = make_dir();
  fw::fake::FakeApp app{dir};
  std::shared_ptr<db::Db> db;

  Desktop() {
    auto connection = db::open(dir / db::kStoreFileName);
    db = std::make_shared<db::Db>(std::move(*connection));
    app.manage(db);
    app.manage(std::make_shared<Current>());
    (void)db->with([](db::Connection& c) -> Status {
      (void)db::meta_set(c, keys::kActivityEnabled, "1");
      (void)db::meta_set(c, keys::kActivityDetail, "titles");
      (void)db::meta_set(c, keys::kActivityInput, "1");
      (void)db::meta_set(c, keys::kBrowserTab, R"({"app_key":"other","at":1,"title":"t","url":"https://example.com/"})");
      return {};
    });
  }
  ~Desktop() { std::filesystem::remove_all(dir); }
};

Desktop& desktop() {
  static Desktop instance;
  return instance;
}

void BM_TickRules(benchmark::State& state) {
  SamplerState s;
  Snapshot snap;
  snap.recording = snap.trusted = snap.input_counting = true;
  snap.front = Foreground{"editor", "Editor", "notes.txt"};
  snap.tab = Tab{"https://example.com/docs/a", "editor", 0};
  snap.blocked = {"com.apple.loginwindow", "banking"};
  for (auto _ : state) {
    snap.now += 5;
    snap.tab->at = snap.now;
    auto result = sampler_tick(std::move(s), snap);
    s = std::move(result.state);
    benchmark::DoNotOptimize(result.effects);
  }
}
BENCHMARK(BM_TickRules);

void BM_TickWithLinuxProbesAndStore(benchmark::State& state) {
  Desktop& d = desktop();
  if (!d.wm) return state.SkipWithError("no X server with a window manager");
  Sampler sampler(d.app, probes_from(platform::native::backends()));
  std::int64_t now = 1'000'000;
  for (auto _ : state) sampler.tick(now += 5);
}
BENCHMARK(BM_TickWithLinuxProbesAndStore)->Unit(benchmark::kMicrosecond);

double cpu_seconds(const rusage& usage) {
  return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

double process_cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

// The sampler's loop (a tick every 5 s) on an idle desktop, against `sleep` for as long.
void BM_IdleDesktopCpu(benchmark::State& state) {
  Desktop& d = desktop();
  if (!d.wm) return state.SkipWithError("no X server with a window manager");
  const char* env = std::getenv("TT_IDLE_SECONDS");
  int seconds = env ? std::atoi(env) : 600;
  for (auto _ : state) {
    pid_t idle = testing::spawn({"sleep", std::to_string(seconds)});
    Sampler sampler(d.app, probes_from(platform::native::backends()));
    double start = process_cpu_seconds();
    auto began = std::chrono::steady_clock::now();
    std::int64_t now = 2'000'000;
    for (int i = 0; i < seconds / 5; ++i) {
      std::this_thread::sleep_for(std::chrono::seconds(5));
      sampler.tick(now += 5);
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    double used = process_cpu_seconds() - start;
    rusage idle_usage{};
    int status = 0;
    ::wait4(idle, &status, 0, &idle_usage);
    state.counters["sampler_cpu_percent"] = 100.0 * used / wall;
    state.counters["idle_process_cpu_percent"] = 100.0 * cpu_seconds(idle_usage) / wall;
    state.counters["wall_seconds"] = wall;
  }
}
BENCHMARK(BM_IdleDesktopCpu)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace tt::watch

BENCHMARK_MAIN();
