// The tray title on the session bus: from a `tray_text` change to the host's read of the new
// IconPixmap (the NewIcon signal, then Properties.Get, as a StatusNotifierItem host does), beside
// the bare round trip of the same signal and a prebuilt pixmap of the same size on the same bus.
// And a bubble from `notify` to its window mapped on the X server (the list to the page, the page's
// height back through `notify_resize`, the show), beside a bare web view window shown and mapped.
// Run it through run.sh (Xvfb and a private session bus).
#include <benchmark/benchmark.h>
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "framework/config.h"
#include "framework/gtk/gtk_app.h"
#include "src/commands/dispatch.h"
#include "src/notify/notify.h"
#include "src/shell/state.h"
#include "src/tray_badge/draw.h"
#include "src/tray_badge/tray_badge.h"

namespace {

using namespace tt;

constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kBarePath = "/Bare";

struct UnrefObject {
  void operator()(gpointer p) const { g_object_unref(p); }
};
using Connection = std::unique_ptr<GDBusConnection, UnrefObject>;

// The host: a connection of its own that reads IconPixmap whenever an item at `path` says NewIcon.
class Host {
 public:
  explicit Host(const char* path) {
    g_autofree gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    bus_.reset(g_dbus_connection_new_for_address_sync(
        address, static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                   G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr));
    if (bus_)
      subscription_ = g_dbus_connection_signal_subscribe(bus_.get(), nullptr, kItemInterface, "NewIcon", path, nullptr,
                                                         G_DBUS_SIGNAL_FLAGS_NONE, &Host::on_new_icon, this, nullptr);
  }
  ~Host() {
    if (bus_) g_dbus_connection_signal_unsubscribe(bus_.get(), subscription_);
  }
  bool ok() const { return bus_ != nullptr; }

  // Runs the default main context until the pixmap read after the next NewIcon has been answered.
  std::size_t wait_for_pixmap() {
    read_bytes_ = 0;
    done_ = false;
    while (!done_) g_main_context_iteration(nullptr, TRUE);
    return read_bytes_;
  }

 private:
  static void on_new_icon(GDBusConnection* bus, const gchar* sender, const gchar* path, const gchar*, const gchar*,
                          GVariant*, gpointer self) {
    g_dbus_connection_call(bus, sender, path, "org.freedesktop.DBus.Properties", "Get",
                           g_variant_new("(ss)", kItemInterface, "IconPixmap"), G_VARIANT_TYPE("(v)"),
                           G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &Host::on_pixmap, self);
  }
  static void on_pixmap(GObject* bus, GAsyncResult* result, gpointer self) {
    auto* host = static_cast<Host*>(self);
    g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
    host->read_bytes_ = reply ? g_variant_get_size(reply) : 0;
    host->done_ = true;
  }

  Connection bus_;
  guint subscription_ = 0;
  bool done_ = false;
  std::size_t read_bytes_ = 0;
};

// One application for the whole run (its page schemes can be registered once per process).
fw::gtk::GtkApp* the_app() {
  static auto app = []() -> std::unique_ptr<fw::gtk::GtkApp> {
    auto context = fw::build_context();
    if (!context) return nullptr;
    fw::gtk::Handlers handlers;
    handlers.commands = [](fw::App& app, fw::Invoke& call) { return commands::dispatch_command(app, call); };
    auto made = std::make_unique<fw::gtk::GtkApp>(*context, false, std::vector<std::string>{}, handlers);
    shell::register_window_states(*made);
    shell::register_shell_states(*made);
    for (const auto& options : context->windows)
      if (options.label == "notify") (void)made->create_window(options);
    return made;
  }();
  return app.get();
}

// Baseline: an object that answers IconPixmap with a prebuilt pixmap of the badge's size, on the
// same shared connection the tray uses, its NewIcon and the host's read.
void BM_BarePixmapSignalRoundTrip(benchmark::State& state) {
  const auto image = tray_badge::draw("1.25", true, {"Sans 10", false, 1}).image;
  g_autoptr(GBytes) pixels = g_bytes_new(image.rgba.data(), image.rgba.size());
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
  g_variant_builder_add(&builder, "(ii@ay)", image.width, image.height,
                        g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, pixels, TRUE));
  g_autoptr(GVariant) prebuilt = g_variant_ref_sink(g_variant_builder_end(&builder));

  Connection bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  static const char* kXml =
      "<node><interface name='org.kde.StatusNotifierItem'><property name='IconPixmap' type='a(iiay)' access='read'/>"
      "<signal name='NewIcon'/></interface></node>";
  g_autoptr(GDBusNodeInfo) node = g_dbus_node_info_new_for_xml(kXml, nullptr);
  static const GDBusInterfaceVTable vtable = {
      nullptr,
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GError**, gpointer value) {
        return g_variant_ref(static_cast<GVariant*>(value));
      },
      nullptr,
      {}};
  const guint id = g_dbus_connection_register_object(bus.get(), kBarePath, node->interfaces[0], &vtable, prebuilt,
                                                     nullptr, nullptr);
  Host host(kBarePath);
  if (!bus || !id || !host.ok()) return state.SkipWithError("no session bus");
  for (auto _ : state) {
    g_dbus_connection_emit_signal(bus.get(), nullptr, kBarePath, kItemInterface, "NewIcon", nullptr, nullptr);
    benchmark::DoNotOptimize(host.wait_for_pixmap());
  }
  g_dbus_connection_unregister_object(bus.get(), id);
}
BENCHMARK(BM_BarePixmapSignalRoundTrip)->UseRealTime();

// The real tray item: `tray_badge::set` with a new text (what `tray_text` does once the time
// changed), the badge drawn, handed to the item, NewIcon on the bus and the host's read.
void BM_TrayTextToPixmapOnTheBus(benchmark::State& state) {
  auto* app = the_app();
  if (!app) return state.SkipWithError("no application context");
  static auto tray = [app] {
    fw::TrayOptions options;
    options.id = "main";
    return app->create_tray(options);
  }();
  Host host("/StatusNotifierItem");
  if (!tray || !host.ok()) return state.SkipWithError("no tray item on the bus");
  static int i = 0;  // across repetitions too: every call must change the text
  for (auto _ : state) {
    (void)tray_badge::set(*app, **tray, (i++ % 2) ? "1.25" : "1.26", true);
    benchmark::DoNotOptimize(host.wait_for_pixmap());
  }
}
BENCHMARK(BM_TrayTextToPixmapOnTheBus)->UseRealTime();

// Map and unmap events of toplevel windows, counted as GDK delivers them (then handed on to GTK).
int g_maps = 0, g_unmaps = 0;
void count_maps(GdkEvent* event, gpointer) {
  if (event->any.window && gdk_window_get_window_type(event->any.window) == GDK_WINDOW_TOPLEVEL) {
    if (event->type == GDK_MAP) ++g_maps;
    if (event->type == GDK_UNMAP) ++g_unmaps;
  }
  gtk_main_do_event(event);
}

// Runs the default main context until `counter` passes `was` or `limit` ends; false on the limit.
bool wait_past(const int& counter, int was, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (counter == was) {
    if (std::chrono::steady_clock::now() > end) return false;
    g_main_context_iteration(nullptr, FALSE);
  }
  return true;
}

// Baseline: a bare web view window of the bubble's kind (no focus, on top, no frame), shown and mapped.
void BM_BareWebViewWindowMap(benchmark::State& state) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_accept_focus(GTK_WINDOW(window), FALSE);
  gtk_window_set_focus_on_map(GTK_WINDOW(window), FALSE);
  gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
  gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_NOTIFICATION);
  gtk_window_set_default_size(GTK_WINDOW(window), 360, 120);
  GtkWidget* view = webkit_web_view_new();
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<p>You were away for 12 minutes</p>", nullptr);
  gtk_container_add(GTK_CONTAINER(window), view);
  for (auto _ : state) {
    const int maps = g_maps;
    const auto start = std::chrono::steady_clock::now();
    gtk_widget_show_all(window);
    if (!wait_past(g_maps, maps)) return state.SkipWithError("the window never mapped");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    const int unmaps = g_unmaps;
    gtk_widget_hide(window);
    wait_past(g_unmaps, unmaps);
  }
  gtk_widget_destroy(window);
}
BENCHMARK(BM_BareWebViewWindowMap)->UseManualTime();

// `notify` with the bubble window's page loaded, to the window mapped; each bubble is dismissed
// (and the window unmapped) outside the measured time.
void BM_NotifyToBubbleMapped(benchmark::State& state) {
  auto* app = the_app();
  if (!app || !app->window("notify")) return state.SkipWithError("no bubble window");
  const shell::Bubble bubble{"", "idle", "You were away for 12 minutes", "Keep the time on Website?", {}, std::nullopt};
  auto dismiss_all = [app] {
    for (const auto& shown : notify::notifications(*app)) {
      const int unmaps = g_unmaps;
      notify::notify_dismiss(*app, shown.id);
      wait_past(g_unmaps, unmaps, std::chrono::seconds(2));
    }
  };
  // The page subscribes once it has loaded: post until the first bubble shows.
  bool ready = false;
  for (int tries = 0; tries < 20 && !ready; ++tries) {
    const int maps = g_maps;
    notify::notify(*app, bubble);
    ready = wait_past(g_maps, maps, std::chrono::seconds(1));
    dismiss_all();
  }
  if (!ready) return state.SkipWithError("the bubble window never mapped");
  for (auto _ : state) {
    const int maps = g_maps;
    const auto start = std::chrono::steady_clock::now();
    notify::notify(*app, bubble);
    if (!wait_past(g_maps, maps)) return state.SkipWithError("the bubble window did not map");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    dismiss_all();
  }
}
BENCHMARK(BM_NotifyToBubbleMapped)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "no X11 display: run this benchmark through run.sh\n");
    return 1;
  }
  gdk_event_handler_set(&count_maps, nullptr, nullptr);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
