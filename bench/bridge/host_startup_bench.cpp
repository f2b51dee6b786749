// Host start-up as browsers run it: one fresh host process per message (start, answer, exit). A
// ping answers without the store; a tab report opens the store (in a HOME of its own) and writes
// the tab. Every iteration runs /bin/true, started the same way with the same input, right before
// the host, so whatever load the machine carries falls on both alike; the iteration time is the
// host's, the counters give /bin/true's mean and the ratio.
#include <benchmark/benchmark.h>

#include <chrono>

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

void paired(benchmark::State& state, const std::string& message, const std::string& answer) {
  TempDir home;
  const std::vector<std::string> env{"HOME=" + home.path().string()};
  const std::string input = frame(message);
  const ProcessSpec host{{TOVARIN_TIME_BINARY, "chrome-extension://cemgaopbkhdjfilnmcpegaokbdhjflin/"},
                         TOVARIN_TIME_BINARY, env, input};
  const ProcessSpec bin_true{{"/bin/true"}, "/bin/true", env, input};
  const std::string expected = frame(answer);
  (void)timed(host, &expected, state);  // the store exists from here on, as it does for a browser
  double host_total = 0, true_total = 0;
  for (auto _ : state) {
    true_total += timed(bin_true, nullptr, state);
    const double host_seconds = timed(host, &expected, state);
    host_total += host_seconds;
    state.SetIterationTime(host_seconds);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["bin_true_us"] = true_total / n * 1e6;
  state.counters["x_bin_true"] = host_total / true_total;
}

void BM_PingThroughFreshHost(benchmark::State& state) {
  paired(state, R"({"type":"ping"})", R"({"app":"tovarin-time","ok":true})");
}

void BM_TabReportThroughFreshHost(benchmark::State& state) {
  paired(state, R"({"type":"tab","url":"https://example.org/docs/page","title":"Docs"})", R"({"ok":true})");
}

BENCHMARK(BM_PingThroughFreshHost)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_TabReportThroughFreshHost)->Unit(benchmark::kMicrosecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
