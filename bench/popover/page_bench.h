#pragma once
// The frame of a benchmark measured in the real application's pages: the application started
// under automation with a set-up script run in its popover page, then the registered benchmarks.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include "bench/popover/webdriver.h"

namespace tt::bench {

// Starts `binary` under automation into `driver` and runs `setup`, an async script whose callback
// answers {ok: true} or {ok: false, error}, in the popover's page.
inline Status start_with_setup(std::unique_ptr<WebDriver>& driver, const char* binary, const std::string& setup) {
  auto started = WebDriver::start(binary, {"--automation"});
  if (!started) return started.failure();
  driver.reset(*started);
  if (auto opened = driver->open_window("index.html"); !opened) return opened;
  auto answer = driver->execute_async(setup);
  if (!answer || !answer->value("ok", false)) return fail(answer ? answer->dump() : answer.error());
  return {};
}

// The program's main: `prepare` gets the binary TT_BENCH_BINARY names (set by `runner`, the
// benchmark's run.sh); the driver is released before the benchmark library shuts down.
inline int page_bench_main(int argc, char** argv, const char* runner, std::unique_ptr<WebDriver>& driver,
                           const std::function<Status(const char*)>& prepare) {
  benchmark::Initialize(&argc, argv);
  const char* binary = std::getenv("TT_BENCH_BINARY");
  if (!binary) {
    std::cerr << "TT_BENCH_BINARY must name the tovarin-time binary (run " << runner << ")\n";
    return 2;
  }
  if (auto ready = prepare(binary); !ready) {
    std::cerr << "could not prepare the application: " << ready.error() << '\n';
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  driver.reset();
  benchmark::Shutdown();
  return 0;
}

}  // namespace tt::bench
