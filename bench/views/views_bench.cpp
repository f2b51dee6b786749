// Whole-process timings of the week view and the settings window, measured in the pages of the
// real application with 2,000 entries in the store (20 a day over the last 100 days):
//   week_back:          from a click on "‹" (previous week) to that week's entries drawn (the
//                       selected day's rows in the list, two frames later);
//   week_back_store:    baseline, the seven `entries_for_day` calls of a week from the same page,
//                       two frames later: what the store and the bridge cost alone;
//   settings_reopen:    from `open_settings` with the settings window hidden to its values read
//                       again and drawn (the window's reading state cleared, two frames later);
//   settings_show_bare: baseline, the same show up to the window's focus, two frames later.
// Run it through bench/views/run.sh, which gives it a display, a window manager, a session bus and
// a sign-in.
#include <string>

#include "bench/popover/page_bench.h"

namespace tt::bench {
namespace {

std::unique_ptr<WebDriver> driver;

constexpr int kDays = 100;
constexpr int kPerDay = 20;

bool ok(const Result<Json>& answer, benchmark::State& state) {
  if (answer && answer->value("ok", false)) return true;
  state.SkipWithError((answer ? answer->dump() : answer.error()).c_str());
  return false;
}

// Shared by the page scripts: local days as the store keeps them, frames, and waiting with a limit.
const char* const kHelpers = R"(
  const done = arguments[arguments.length - 1];
  const b = window.nativeBridge;
  const pad = (n) => String(n).padStart(2, '0');
  const dayOf = (d) => d.getFullYear() + '-' + pad(d.getMonth() + 1) + '-' + pad(d.getDate());
  const daysBack = (n) => { const d = new Date(); d.setDate(d.getDate() - n); return dayOf(d); };
  const frames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const until = async (test, what) => {
    const t = performance.now();
    while (!test()) {
      if (performance.now() - t > 10000) throw new Error('timed out waiting for ' + what);
      await new Promise((r) => setTimeout(r, 1));
    }
  };
  // The popover hides when another window takes the focus; frames are drawn only while it shows.
  const showPopover = async () => {
    await b.invoke('show_timer_window');
    await until(() => document.visibilityState === 'visible', 'the popover to show');
    await frames();
  };
  const firstNotes = () => document.querySelector('.week-notes')?.textContent ?? '';
)";

std::string script(const std::string& body) { return kHelpers + body; }

const std::string kWeekBack = R"(
  (async () => {
    await showPopover();
    const button = (label) => document.querySelector(`button[aria-label="${label}"]`);
    const today = daysBack(0);
    if (!firstNotes().startsWith(today)) {
      [...document.querySelectorAll('button')].find((x) => x.textContent === 'Today').click();
      await until(() => firstNotes().startsWith(today), 'today');
      await frames();
    }
    const target = daysBack(7);
    const t0 = performance.now();
    button('Previous week').click();
    await until(() => firstNotes().startsWith(target) && document.querySelectorAll('.week-row').length === )" +
                                std::to_string(kPerDay) + R"(, 'last week');
    await frames();
    done({ ok: true, ms: performance.now() - t0 });
  })().catch((e) => done({ ok: false, error: String(e) }));)";

const char* const kWeekStore = R"(
  (async () => {
    await showPopover();
    const t0 = performance.now();
    await Promise.all([7, 8, 9, 10, 11, 12, 13].map((n) => b.invoke('entries_for_day', { spentOn: daysBack(n) })));
    await frames();
    done({ ok: true, ms: performance.now() - t0 });
  })().catch((e) => done({ ok: false, error: String(e) }));)";

// Hides the settings window (a close request hides it), lets the hide settle, shows it again and
// waits for `ready`.
std::string settings_show(const char* ready) {
  return script(R"(
  (async () => {
    const root = () => document.querySelector('.settings');
    await b.invoke('fw:window.close');
    await until(() => !document.hasFocus(), 'the window to hide');
    await new Promise((r) => setTimeout(r, 300));
    let focused;
    const focus = new Promise((r) => (focused = r));
    window.addEventListener('focus', () => focused(), { once: true });
    const t0 = performance.now();
    await b.invoke('open_settings');
    )" + std::string(ready) + R"(
    await frames();
    done({ ok: true, ms: performance.now() - t0 });
  })().catch((e) => done({ ok: false, error: String(e) }));)");
}

const char* const kValuesDrawn = R"(
    await focus;
    await until(() => root().getAttribute('aria-busy') === 'true', 'the reading to start');
    await until(() => root().getAttribute('aria-busy') === 'false', 'the values');)";
const char* const kFocusOnly = R"(
    await focus;)";

void run_in(benchmark::State& state, const char* page, const std::string& body) {
  for (auto _ : state) {
    if (!driver->open_window(page)) return state.SkipWithError("no such window");
    auto answer = driver->execute_async(body);
    if (!ok(answer, state)) return;
    state.SetIterationTime((*answer)["ms"].get<double>() / 1000);
  }
}

void BM_WeekBack(benchmark::State& state) { run_in(state, "index.html", script(kWeekBack)); }
void BM_WeekBackStore(benchmark::State& state) { run_in(state, "index.html", script(kWeekStore)); }
void BM_SettingsReopen(benchmark::State& state) {
  run_in(state, "index.html?window=settings", settings_show(kValuesDrawn));
}
void BM_SettingsShowBare(benchmark::State& state) {
  run_in(state, "index.html?window=settings", settings_show(kFocusOnly));
}

BENCHMARK(BM_WeekBack)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_WeekBackStore)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_SettingsReopen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_SettingsShowBare)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// A signed-in, onboarded user with 2,000 entries, the popover shown and the settings window open.
Status prepare(const char* binary) {
  auto started = start_with_setup(driver, binary, script(R"(
    (async () => {
      await b.invoke('setting_set', { key: 'onboarding_done', value: '1' });
      await b.invoke('cache_put', { kind: 'project', rows: [{ id: 'p1', label: 'Benchmark', sub: 'Tovarin' }] });
      for (let day = 0; day < )" + std::to_string(kDays) + R"(; day++) {
        const spentOn = daysBack(day);
        for (let i = 0; i < )" + std::to_string(kPerDay) + R"(; i++) {
          const id = 'BENCH' + String(day).padStart(3, '0') + String(i).padStart(2, '0') + '0'.repeat(16);
          await b.invoke('entry_save', { entry: { id, project_id: 'p1', activity_id: null, task_id: null, ticket_id: null,
            spent_on: spentOn, seconds: 900, notes: spentOn + ' · ' + i, started_at: null, ended_at: null } });
        }
      }
      await b.emit('session-changed', null);
      await b.invoke('show_timer_window');
      await b.invoke('open_settings');
      done({ ok: true });
    })().catch((e) => done({ ok: false, error: String(e) }));)"));
  if (!started) return started;
  if (auto opened = driver->open_window("index.html?window=settings"); !opened) return opened;
  return driver->open_window("index.html");
}

}  // namespace
}  // namespace tt::bench

int main(int argc, char** argv) {
  return tt::bench::page_bench_main(argc, argv, "bench/views/run.sh", tt::bench::driver, tt::bench::prepare);
}
