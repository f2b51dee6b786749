// Whole-process timings of the popover, measured in the pages of the real application:
//   toggle: from the `toggle_window` command to the popover's page showing its current state
//           (the week drawn, two frames after "window-shown"), the first show after launch apart;
//   start:  from a click on the entry form's "Start" to the new running entry being in the store.
// Run it through bench/popover/run.sh, which gives it a display, a session bus and a sign-in.
#include "bench/popover/page_bench.h"

namespace tt::bench {
namespace {

std::unique_ptr<WebDriver> driver;

bool ok(const Result<Json>& answer, benchmark::State& state) {
  if (answer && answer->value("ok", false)) return true;
  state.SkipWithError((answer ? answer->dump() : answer.error()).c_str());
  return false;
}

const char* const kToggle = R"(
  const done = arguments[arguments.length - 1];
  const b = window.nativeBridge;
  const frames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  (async () => {
    await b.invoke('hide_window');
    await new Promise((r) => setTimeout(r, 500));  // past the guard against a click reopening it
    let shown;
    const seen = new Promise((r) => (shown = r));
    const unlisten = await b.listen('window-shown', () => shown());
    const t0 = performance.now();
    await b.invoke('toggle_window');
    await seen;
    while (!document.querySelector('.week')) await frames();
    await frames();
    const ms = performance.now() - t0;
    unlisten();
    done({ ok: true, ms });
  })().catch((e) => done({ ok: false, error: String(e) }));)";

const char* const kOpenForm = R"(
  const done = arguments[arguments.length - 1];
  (async () => {
    const button = (text) => [...document.querySelectorAll('button')].find((x) => x.textContent === text);
    document.querySelector('.timer-stop')?.click();
    while (document.querySelector('.timer-stop')) await new Promise((r) => setTimeout(r, 10));
    for (let i = 0; !button('+ Add'); i++) {
      if (i > 500) return done({ ok: false, error: 'open: ' + document.getElementById('root').innerHTML.slice(0, 1500) });
      await new Promise((r) => setTimeout(r, 10));
    }
    button('+ Add').click();
    done({ ok: true });
  })().catch((e) => done({ ok: false, error: String(e) }));)";

// Clicks "Start" once the form has its project and a moment has passed, then asks the store for the running entries
// back to back until the new one is there: the figure is exact to one store call.
const char* const kStartToStored = R"(
  const done = arguments[arguments.length - 1];
  const b = window.nativeBridge;
  (async () => {
    const start = () => [...document.querySelectorAll('button')].find((x) => x.textContent === 'Start' && !x.disabled);
    for (let i = 0; !start(); i++) {
      if (i > 500) return done({ ok: false, error: document.getElementById('root').innerHTML.slice(0, 2000) });
      await new Promise((r) => setTimeout(r, 10));
    }
    // Nobody fills the form in less time: what opening it set off has settled.
    await new Promise((r) => setTimeout(r, 500));
    const before = new Set((await b.invoke('entries_running')).map((e) => e.id));
    const t0 = performance.now();
    start().click();
    while (!(await b.invoke('entries_running')).some((e) => !before.has(e.id))) {
      if (performance.now() - t0 > 10000) return done({ ok: false, error: 'the entry never reached the store' });
    }
    done({ ok: true, ms: performance.now() - t0 });
  })().catch((e) => done({ ok: false, error: String(e) }));)";

void BM_ToggleToShown(benchmark::State& state) {
  // The first show after launch sets up the page's drawing; it is reported apart, not averaged in.
  if (!driver->open_window("index.html")) return state.SkipWithError("no popover window");
  auto first = driver->execute_async(kToggle);
  if (!ok(first, state)) return;
  state.counters["first_show_ms"] = (*first)["ms"].get<double>();
  for (auto _ : state) {
    if (!driver->open_window("index.html")) return state.SkipWithError("no popover window");
    auto answer = driver->execute_async(kToggle);
    if (!ok(answer, state)) return;
    state.SetIterationTime((*answer)["ms"].get<double>() / 1000);
  }
}

void BM_StartClickToStore(benchmark::State& state) {
  for (auto _ : state) {
    if (!driver->open_window("index.html") || !ok(driver->execute_async(kOpenForm), state)) return;
    if (!driver->open_window("index.html?window=entry")) return state.SkipWithError("no entry window");
    auto answer = driver->execute_async(kStartToStored);
    if (!ok(answer, state)) return;
    state.SetIterationTime((*answer)["ms"].get<double>() / 1000);
  }
}

BENCHMARK(BM_ToggleToShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_StartClickToStore)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// A signed-in, onboarded user with one project that the form preselects.
Status prepare(const char* binary) {
  auto started = start_with_setup(driver, binary, R"(
    const done = arguments[arguments.length - 1];
    const b = window.nativeBridge;
    Promise.all([
      b.invoke('setting_set', { key: 'onboarding_done', value: '1' }),
      b.invoke('setting_set', { key: 'last_project_id', value: 'p1' }),
      b.invoke('cache_put', { kind: 'project', rows: [{ id: 'p1', label: 'Benchmark', sub: 'Tovarin' }] }),
    ]).then(() => b.emit('session-changed', null)).then(() => done({ ok: true }), (e) => done({ ok: false, error: String(e) }));)");
  if (!started) return started;
  return driver->open_window("index.html");
}

}  // namespace
}  // namespace tt::bench

int main(int argc, char** argv) {
  return tt::bench::page_bench_main(argc, argv, "bench/popover/run.sh", tt::bench::driver, tt::bench::prepare);
}
