// The tray title on the session bus: from a `tray_text` change to the host's read of the new
// IconPixmap (the NewIcon signal, then Properties.Get, as a StatusNotifierItem host does), beside
// the bare round trip of the same signal and a prebuilt pixmap of the same size on the same bus.
// Run it through run.sh (Xvfb and a private session bus).
#include <benchmark/benchmark.h>
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <memory>
#include <string>

#include "framework/config.h"
#include "framework/gtk/gtk_app.h"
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
    return std::make_unique<fw::gtk::GtkApp>(*context, false, std::vector<std::string>{}, fw::gtk::Handlers{});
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

}  // namespace

int main(int argc, char** argv) {
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "no X11 display: run this benchmark through run.sh\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
