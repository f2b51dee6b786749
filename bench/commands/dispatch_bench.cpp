// Name matching over every command, and whole calls through the dispatcher on a real store file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "framework/fake/fake_app.h"
#include "src/db/store.h"
#include "src/commands/command_names.h"
#include "src/commands/dispatch.h"
#include "src/shell/state.h"

namespace {

using namespace tt;

// Each iteration matches the whole table of names, so the time per iteration is that of a full
// pass. The item count set after the loop turns it into a rate per name.
void BM_MatchEveryName(benchmark::State& state) {
  for (auto _ : state)
    for (auto name : commands::kCommandNames) benchmark::DoNotOptimize(commands::match_command(name));
  state.SetItemsProcessed(state.iterations() * commands::kCommandNames.size());
}
BENCHMARK(BM_MatchEveryName);

// The name differs from the real command entries_outbox in its last letter only, so neither its
// length nor its first thirteen characters tell the two apart.
void BM_MatchUnknownName(benchmark::State& state) {
  const std::string name = "entries_outboy";
  for (auto _ : state) benchmark::DoNotOptimize(commands::match_command(name));
}
BENCHMARK(BM_MatchUnknownName);

// One call of `command` with `args`, answered through a resolver as the framework does.
void dispatch(fw::fake::FakeApp& application, const char* command, const fw::Json& args) {
  // The resolver ignores its success flag and only keeps the payload from being optimised away, so
  // accepted and rejected calls are timed alike.
  fw::Invoke call{command, args, "main", fw::Resolver([](bool, const fw::JsonText& payload) {
                    benchmark::DoNotOptimize(payload);
                  })};
  commands::dispatch_command(application, call);
}

struct StoreApp {
  StoreApp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tt-bench-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X characters in place, which is why the pattern
    // is a mutable string.
    folder = ::mkdtemp(pattern.data());
    application = std::make_unique<fw::fake::FakeApp>(folder);
    auto connection = db::open(folder / "time.sqlite");
    application->manage(std::make_shared<db::Db>(std::move(*connection)));
    shell::register_window_states(*application);
    shell::register_shell_states(*application);
  }
  ~StoreApp() {
    // Members are destroyed only after the destructor's body, so without this reset the folder
    // would be removed while the application still existed.
    application.reset();
    std::filesystem::remove_all(folder);
  }
  std::filesystem::path folder;
  std::unique_ptr<fw::fake::FakeApp> application;
};

void BM_DispatchSettingGet(benchmark::State& state) {
  StoreApp store;
  // Written once before the timed loop, so that each read below asks for a key that has been set.
  dispatch(*store.application, "setting_set", {{"key", "idle_minutes"}, {"value", "10"}});
  const fw::Json args = {{"key", "idle_minutes"}};
  for (auto _ : state) dispatch(*store.application, "setting_get", args);
}
BENCHMARK(BM_DispatchSettingGet);

void BM_DispatchRejectedArgument(benchmark::State& state) {
  StoreApp store;
  // The limit is the floating-point number 50.0, not the integer 50.
  const fw::Json args = {{"limit", 50.0}};
  for (auto _ : state) dispatch(*store.application, "entries_outbox", args);
}
BENCHMARK(BM_DispatchRejectedArgument);

}  // namespace

BENCHMARK_MAIN();
