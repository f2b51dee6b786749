// Host start-up: a ping round trip through a fresh host process (start, answer, exit), beside
// /bin/true started the same way, so the figures compare within one run on one machine.
#include <benchmark/benchmark.h>

#include "tests/bridge/support.h"

namespace {

using tt::bridge::testing::frame;
using tt::bridge::testing::ProcessSpec;
using tt::bridge::testing::run_process;

const std::string kPong = frame(R"({"app":"tovarin-time","ok":true})");

void run_each(benchmark::State& state, const ProcessSpec& spec, const std::string* expected) {
  for (auto _ : state) {
    auto run = run_process(spec);
    if (run.status != 0 || (expected && run.output != *expected)) {
      state.SkipWithError("unexpected exit status or answer");
      return;
    }
  }
}

void BM_PingThroughFreshHost(benchmark::State& state) {
  ProcessSpec spec{{TOVARIN_TIME_BINARY, "chrome-extension://cemgaopbkhdjfilnmcpegaokbdhjflin/"},
                   TOVARIN_TIME_BINARY,
                   {"HOME=/nonexistent"},
                   frame(R"({"type":"ping"})")};
  run_each(state, spec, &kPong);
}

void BM_BinTrueStartedTheSameWay(benchmark::State& state) {
  ProcessSpec spec{{"/bin/true"}, "/bin/true", {"HOME=/nonexistent"}, frame(R"({"type":"ping"})")};
  run_each(state, spec, nullptr);
}

BENCHMARK(BM_BinTrueStartedTheSameWay)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PingThroughFreshHost)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
