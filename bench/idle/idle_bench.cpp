// What the application costs while it waits: CPU time (utime + stime) and private memory (USS) of
// its whole process tree (UI, web and network processes) in three states, signed out, signed in
// without a timer, and signed in with a timer running, every window hidden but the ones the app
// shows by itself. An idle process (`sleep`) is sampled the same way over the same minutes, and
// the timer state has a bare WebKitGTK program making the same once-a-second round trip beside it.
// Run it through bench/idle/run.sh, which gives it a display, a session bus with a keyring and the
// loopback service. TT_IDLE_SECONDS (default 300) is the measured span, after TT_IDLE_WARMUP
// seconds (default 60) that are left out of both figures.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/popover/webdriver.h"
#include "bench/support/process_tree.h"

extern char** environ;

namespace tt::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* binary = nullptr;

double seconds_from_env(const char* name, double fallback) {
  const char* text = std::getenv(name);
  return text ? std::atof(text) : fallback;
}

pid_t spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

bool run(const std::vector<std::string>& args) {
  pid_t pid = spawn(args);
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void end_tree(pid_t root) {
  for (pid_t member : process_tree(root)) kill(member, SIGKILL);
  waitpid(root, nullptr, 0);
}

enum class State { SignedOut, SignedIn, TimerRunning };

// What a signed-in user has stored: the walkthrough done, and for TimerRunning a timer on one of
// the service's projects started a minute ago. Done in one automated launch, which then ends.
// Nobody touches the display, so the idle prompt would open its bubble after the default 10
// minutes and end the hidden state of a long span; the threshold is set to the highest the
// settings offer.
Status prepare_store(State state) {
  auto started = WebDriver::start(binary, {"--automation"});
  if (!started) return started.failure();
  std::unique_ptr<WebDriver> driver(*started);
  if (auto opened = driver->open_window("index.html"); !opened) return opened;
  auto answer = driver->execute_async(R"(
    const done = arguments[arguments.length - 1];
    const b = window.nativeBridge;
    const d = new Date();
    const day = d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0');
    const timer = { id: '01JBENCHIDLETIMER000000000', project_id: 'P1', activity_id: null, task_id: null, ticket_id: null,
      spent_on: day, started_at: Math.floor(Date.now() / 1000) - 60, ended_at: null, parallel: 0, notes: '' };
    b.invoke('setting_set', { key: 'onboarding_done', value: '1' })
      .then(() => b.invoke('setting_set', { key: 'idle_minutes', value: '240' }))
      .then(() => (arguments[0] ? b.invoke('entry_save', { entry: timer }) : null))
      .then(() => done({ ok: true }), (e) => done({ ok: false, error: String(e) }));)",
                                      Json::array({state == State::TimerRunning}));
  if (!answer || !answer->value("ok", false)) return fail(answer ? answer->dump() : answer.error());
  return {};
}

Status prepare(State state) {
  static int count = 0;
  fs::path home = fs::path("/tmp") / ("idle-home-" + std::to_string(++count));
  fs::create_directories(home);
  setenv("HOME", home.c_str(), 1);
  const std::vector<std::string> keyring{"service", "ai.morvik.tovarin.time", "account", "refresh_token"};
  if (state == State::SignedOut) {
    std::vector<std::string> clear{"secret-tool", "clear"};
    clear.insert(clear.end(), keyring.begin(), keyring.end());
    run(clear);
    return {};
  }
  std::vector<std::string> store{"sh", "-c", "printf %s \"$0\" | secret-tool store --label='Tovarin Time' \"$@\"",
                                 std::getenv("TT_BENCH_REFRESH_TOKEN") ? std::getenv("TT_BENCH_REFRESH_TOKEN") : ""};
  store.insert(store.end(), keyring.begin(), keyring.end());
  if (!run(store)) return fail("secret-tool could not store the sign-in");
  return prepare_store(state);
}

struct Sample {
  double cpu;
  double uss;
};

Sample sample(pid_t root) {
  auto pids = process_tree(root);
  return {cpu_seconds(pids), uss_mib(pids)};
}

// Samples `command`'s process tree after the warm-up, beside an idle process.
void measure(benchmark::State& bench, const std::vector<std::string>& command) {
  const double warmup = seconds_from_env("TT_IDLE_WARMUP", 60);
  const double span = seconds_from_env("TT_IDLE_SECONDS", 300);
  for (auto _ : bench) {
    pid_t app = spawn(command);
    pid_t idle = spawn({"sleep", "100000"});
    if (app <= 0 || idle <= 0) return bench.SkipWithError("could not start the processes");
    std::this_thread::sleep_for(std::chrono::duration<double>(warmup));
    const Sample app_start = sample(app), idle_start = sample(idle);
    const auto processes_start = cpu_seconds_by_process(process_tree(app));
    const auto uss_start = uss_mib_by_process(process_tree(app));
    const auto threads_start = cpu_seconds_by_thread(process_tree(app));
    const auto t0 = Clock::now();
    double app_uss_max = app_start.uss;
    Sample app_end = app_start, idle_end = idle_start;
    const auto until = t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(span));
    while (Clock::now() < until) {
      const Clock::duration step = std::chrono::seconds(10);
      std::this_thread::sleep_for(std::min(step, until - Clock::now()));
      app_end = sample(app);
      idle_end = sample(idle);
      app_uss_max = std::max(app_uss_max, app_end.uss);
    }
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const auto processes_end = cpu_seconds_by_process(process_tree(app));
    const auto uss_end = uss_mib_by_process(process_tree(app));
    const auto threads_end = cpu_seconds_by_thread(process_tree(app));
    end_tree(app);
    end_tree(idle);
    bench.SetIterationTime(wall);
    bench.counters["app_cpu_pct"] = 100 * (app_end.cpu - app_start.cpu) / wall;
    bench.counters["idle_cpu_pct"] = 100 * (idle_end.cpu - idle_start.cpu) / wall;
    bench.counters["app_uss_MiB"] = app_start.uss;
    bench.counters["app_uss_growth_MiB"] = app_end.uss - app_start.uss;
    bench.counters["app_uss_peak_growth_MiB"] = app_uss_max - app_start.uss;
    bench.counters["idle_uss_growth_MiB"] = idle_end.uss - idle_start.uss;
    // Where the time went, by process and by thread (threads that started within the span count
    // whole; those that ended count only in their process).
    auto report = [&](const std::map<std::string, double>& start, const std::map<std::string, double>& end) {
      for (const auto& [name, cpu] : end) {
        auto before = start.find(name);
        const double pct = 100 * (cpu - (before == start.end() ? 0 : before->second)) / wall;
        if (pct > 0) bench.counters["cpu_pct " + name] = pct;
      }
    };
    report(processes_start, processes_end);
    report(threads_start, threads_end);
    for (const auto& [name, uss] : uss_end)
      bench.counters["uss_growth_MiB " + name] = uss - (uss_start.count(name) ? uss_start.at(name) : 0);
  }
}

void measure_application(benchmark::State& bench, State state) {
  if (auto ready = prepare(state); !ready) return bench.SkipWithError(ready.error().c_str());
  std::this_thread::sleep_for(std::chrono::seconds(2));  // the automated launch has ended
  measure(bench, {binary});
}

void BM_SignedOut(benchmark::State& s) { measure_application(s, State::SignedOut); }
void BM_SignedInNoTimer(benchmark::State& s) { measure_application(s, State::SignedIn); }
void BM_SignedInTimerRunning(benchmark::State& s) { measure_application(s, State::TimerRunning); }
// The baseline of the timer state: a bare WebKitGTK program, windows hidden, whose page makes one
// round trip a second through a handler with reply, as the popover sends its tray title.
void BM_BareTick(benchmark::State& s) { measure(s, {TT_BARE_WEBVIEW, "--tick"}); }

BENCHMARK(BM_SignedOut)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_SignedInNoTimer)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_SignedInTimerRunning)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_BareTick)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace tt::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  tt::bench::binary = std::getenv("TT_BENCH_BINARY");
  if (!tt::bench::binary) {
    std::cerr << "TT_BENCH_BINARY must name the tovarin-time binary (run bench/idle/run.sh)\n";
    return 2;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
