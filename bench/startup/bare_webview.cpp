// The baseline of the start-up benchmark: one GTK window with one WebKitGTK view showing a blank
// page from a custom scheme. Writes "loaded" to the descriptor in TT_LOAD_REPORT_FD when it has.
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <cstring>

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

}  // namespace

int main(int argc, char** argv) {
  gdk_set_allowed_backends("x11");
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "tovarin-app", serve_blank, nullptr, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), "tovarin-app");
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 410, 500);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show(view);
  gtk_widget_realize(window);  // created like the application's windows: realized, not shown
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "tovarin-app://localhost/index.html");
  gtk_main();
  return 0;
}
