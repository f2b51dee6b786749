// The baseline of the start-up benchmark: the windows the application opens at a first start,
// without the application. Each is one GTK window with one WebKitGTK view showing a blank page
// from a custom scheme, drawn as the application draws its pages: views related to the first (one
// web process), pages drawn on the CPU, the same cache model; the popover and the bubble window
// undecorated, transparent and realized but not shown, the welcome window shown and centred.
// Writes a line to the descriptor in TT_LOAD_REPORT_FD for each page that has loaded.
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdlib>

namespace {

void serve_blank(WebKitURISchemeRequest* request, gpointer) {
  static const char page[] = "<!doctype html><html><head><title>blank</title></head><body></body></html>";
  GInputStream* stream = g_memory_input_stream_new_from_data(page, sizeof page - 1, nullptr);
  webkit_uri_scheme_request_finish(request, stream, sizeof page - 1, "text/html");
  g_object_unref(stream);
}

void on_load(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  if (const char* fd = std::getenv("TT_LOAD_REPORT_FD")) {
    const char line[] = "loaded\n";
    (void)!write(std::atoi(fd), line, sizeof line - 1);
  }
}

enum class Look { HiddenCard, ShownWindow };

WebKitWebView* open_window(WebKitWebContext* context, WebKitWebView* related, int width, int height, Look look) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), width, height);
  const bool card = look == Look::HiddenCard;
  if (card) {
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window))) gtk_widget_set_visual(window, visual);
    gtk_widget_set_app_paintable(window, TRUE);
  } else {
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  }
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  gpointer view = related ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "settings", settings, nullptr)
                          : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings, nullptr);
  g_object_unref(settings);
  if (card) {
    GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(view), &clear);
  }
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load), nullptr);
  gtk_widget_show(GTK_WIDGET(view));
  gtk_widget_realize(window);
  if (!card) gtk_widget_show(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "tovarin-app://localhost/index.html");
  return WEBKIT_WEB_VIEW(view);
}

}  // namespace

int main(int argc, char** argv) {
  gdk_set_allowed_backends("x11");
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_register_uri_scheme(context, "tovarin-app", serve_blank, nullptr, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), "tovarin-app");
  // The application's windows at a first start: the popover, the bubble window and the welcome.
  WebKitWebView* first = open_window(context, nullptr, 410, 500, Look::HiddenCard);
  open_window(context, first, 360, 64, Look::HiddenCard);
  open_window(context, first, 420, 480, Look::ShownWindow);
  gtk_main();
  return 0;
}
