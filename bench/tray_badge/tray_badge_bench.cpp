// The tray badge: one drawing of the pill against a bare Cairo fill of the same image, the once-a-
// second call when nothing changed, and a bubble from `notify` to the list the bubble window gets.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include "framework/fake/fake_app.h"
#include "framework/fake/fake_tray.h"
#include "src/notify/notify.h"
#include "src/shell/state.h"
#include "src/tray_badge/draw.h"
#include "src/tray_badge/tray_badge.h"

namespace {

using namespace tt;

const fw::TrayStyle kStyle{"Sans 10", false, 1};

// Baseline: the same size of ARGB image filled by Cairo and copied out, without text.
void BM_BareCairoFill(benchmark::State& state) {
  const auto size = tray_badge::draw("1.25", true, kStyle).image;
  for (auto _ : state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    cairo_paint(cr);
    cairo_surface_flush(surface);
    std::vector<std::uint8_t> copy(cairo_image_surface_get_data(surface),
                                   cairo_image_surface_get_data(surface) + size.width * size.height * 4);
    benchmark::DoNotOptimize(copy.data());
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
}
BENCHMARK(BM_BareCairoFill);

void BM_DrawBadge(benchmark::State& state) {
  const fw::TrayStyle style{"Sans 10", false, static_cast<int>(state.range(0))};
  for (auto _ : state) benchmark::DoNotOptimize(tray_badge::draw("1.25", true, style));
}
BENCHMARK(BM_DrawBadge)->Arg(1)->Arg(2);

struct Tray {
  Tray() {
    fw::TrayOptions options;
    options.id = "main";
    (void)app.create_tray(options);
    tray = app.fake_tray("main");
  }
  fw::fake::FakeApp app;
  std::shared_ptr<fw::fake::FakeTray> tray;
};

// The popover's once-a-second call: a new text each time, and the same text again.
void BM_SetChangedText(benchmark::State& state) {
  Tray t;
  int i = 0;
  for (auto _ : state) (void)tray_badge::set(t.app, *t.tray, (i++ % 2) ? "1.25" : "1.26", true);
}
BENCHMARK(BM_SetChangedText);

void BM_SetSameText(benchmark::State& state) {
  Tray t;
  (void)tray_badge::set(t.app, *t.tray, "1.25", true);
  for (auto _ : state) (void)tray_badge::set(t.app, *t.tray, "1.25", true);
}
BENCHMARK(BM_SetSameText);

// `notify` to the "notifications" list handed to the bubble window (the window system's part,
// mapping it, is not in this figure).
void BM_NotifyToList(benchmark::State& state) {
  fw::fake::FakeApp app;
  shell::register_window_states(app);
  shell::register_shell_states(app);
  app.add_window(fw::WindowOptions{.label = "notify", .visible = false});
  shell::Bubble bubble{"", "idle", "You were away for 12 minutes", "Keep the time?", {}, std::nullopt};
  for (auto _ : state) notify::notify(app, bubble);
}
BENCHMARK(BM_NotifyToList);

}  // namespace

BENCHMARK_MAIN();
