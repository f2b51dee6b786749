// The baseline of the start-up benchmark: the windows the application opens at a first start,
// without the application. Each is one GTK window with one WebKitGTK view showing a blank page
// from a custom scheme, drawn as the application draws its pages: views related to the first (one
// web process), pages drawn on the CPU, the same cache model, engine settings and page channel
// module in the web process; the popover and
// the bubble window undecorated, transparent and realized but not shown, the welcome window shown
// and centred.
// Writes a line to the descriptor in TT_LOAD_REPORT_FD for each page that has loaded.
// With --tick it is the idle benchmark's baseline of a running timer instead: every window hidden,
// hidden-page timer throttling off, and the first page sends one message a second through the
// page channel and reads the answer, as the popover sends its tray title.
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdlib>

#include "framework/engine_environment.h"
#include "framework/gtk/page_channel.h"

namespace {

bool ticking = false;

const char kBlank[] = "<!doctype html><html><head><title>blank</title></head><body></body></html>";
const char kTicking[] =
    "<!doctype html><html><head><title>tick</title></head><body><script>"
    "let id = 1;"
    "setInterval(() => window.__ttPost("
    "  JSON.stringify({ id: id++, cmd: 'tray_text', args: { text: '0.25', running: true } }),"
    "  (answer) => JSON.parse(answer)), 1000);"
    "</script></body></html>";

void serve_blank(WebKitURISchemeRequest* request, gpointer) {
  const bool tick = ticking && g_str_has_suffix(webkit_uri_scheme_request_get_uri(request), "?tick");
  const char* page = tick ? kTicking : kBlank;
  const gsize size = tick ? sizeof kTicking - 1 : sizeof kBlank - 1;
  GInputStream* stream = g_memory_input_stream_new_from_data(page, size, nullptr);
  webkit_uri_scheme_request_finish(request, stream, size, "text/html");
  g_object_unref(stream);
}

gboolean answer_message(WebKitWebView*, WebKitUserMessage* message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), tt::fw::gtk::kInvokeMessage) != 0) return FALSE;
  webkit_user_message_send_reply(message, webkit_user_message_new(tt::fw::gtk::kAnswerMessage,
                                                                  g_variant_new_string("[true,null]")));
  return TRUE;
}

void disable_hidden_page_throttling(WebKitSettings* settings) {
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (g_strcmp0(webkit_feature_get_identifier(feature), "HiddenPageDOMTimerThrottling") == 0)
      webkit_settings_set_feature_enabled(settings, feature, FALSE);
  }
  webkit_feature_list_unref(features);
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
  if (ticking) disable_hidden_page_throttling(settings);
  gpointer view = related ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "settings", settings, nullptr)
                          : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings, nullptr);
  g_object_unref(settings);
  if (ticking && !related) g_signal_connect(view, "user-message-received", G_CALLBACK(answer_message), nullptr);
  if (card) {
    GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(view), &clear);
  }
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load), nullptr);
  gtk_widget_show(GTK_WIDGET(view));
  gtk_widget_realize(window);
  if (!card && !ticking) gtk_widget_show(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), ticking && !related ? "tovarin-app://localhost/index.html?tick"
                                                                     : "tovarin-app://localhost/index.html");
  return WEBKIT_WEB_VIEW(view);
}

}  // namespace

int main(int argc, char** argv) {
  tt::fw::tune_web_engine();
  gdk_set_allowed_backends("x11");
  gtk_init(&argc, &argv);
  ticking = argc > 1 && g_strcmp0(argv[1], "--tick") == 0;
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_set_web_extensions_directory(context, TT_PAGE_CHANNEL_DIR);
  webkit_web_context_register_uri_scheme(context, tt::fw::gtk::kAppScheme, serve_blank, nullptr, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                        tt::fw::gtk::kAppScheme);
  // The application's windows at a first start: the popover, the bubble window and the welcome.
  WebKitWebView* first = open_window(context, nullptr, 410, 500, Look::HiddenCard);
  open_window(context, first, 360, 64, Look::HiddenCard);
  open_window(context, first, 420, 480, Look::ShownWindow);
  gtk_main();
  return 0;
}
