// The page's end of the native channel, loaded into the web process. The top frame of each of the
// application's own pages gets one function, `__ttPost(text, done)`: it sends the text to the
// window's native side as a user message and calls `done(answer)` with the reply's text, or
// `done(null, error)`. Event messages from the native side go to `__ttNative.event(event,
// payload)`. Messages travel as GVariant texts, so the UI process never builds a script engine to
// read or answer one.
#include <webkit2/webkit-web-extension.h>

#include <cstring>

#include "framework/gtk/page_channel.h"

namespace {

using tt::fw::gtk::kAnswerMessage;
using tt::fw::gtk::kEventMessage;
using tt::fw::gtk::kInvokeMessage;

// What `__ttPost` holds: the page it sends through, dropped when the page goes first.
struct Sender {
  WebKitWebPage* page = nullptr;
};

void forget_sender(gpointer data) {
  auto* sender = static_cast<Sender*>(data);
  if (sender->page) g_object_remove_weak_pointer(G_OBJECT(sender->page), reinterpret_cast<gpointer*>(&sender->page));
  delete sender;
}

void call_done(JSCValue* done, const char* answer, const char* error) {
  if (answer) {
    g_autoptr(JSCValue) result = jsc_value_function_call(done, G_TYPE_STRING, answer, G_TYPE_NONE);
    return;
  }
  g_autoptr(JSCValue) none = jsc_value_new_null(jsc_value_get_context(done));
  g_autoptr(JSCValue) result = jsc_value_function_call(done, JSC_TYPE_VALUE, none, G_TYPE_STRING, error, G_TYPE_NONE);
}

void on_reply(GObject* page, GAsyncResult* result, gpointer data) {
  g_autoptr(JSCValue) done = JSC_VALUE(data);
  g_autoptr(GError) error = nullptr;
  g_autoptr(WebKitUserMessage) reply = webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(page), result, &error);
  if (!reply) {
    call_done(done, nullptr, error->message);
    return;
  }
  GVariant* parameters = webkit_user_message_get_parameters(reply);
  if (std::strcmp(webkit_user_message_get_name(reply), kAnswerMessage) != 0 || !parameters ||
      !g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING))
    call_done(done, nullptr, "The native side sent no answer.");
  else
    call_done(done, g_variant_get_string(parameters, nullptr), nullptr);
}

void post(const char* text, JSCValue* done, gpointer data) {
  auto* sender = static_cast<Sender*>(data);
  if (!jsc_value_is_function(done)) return;
  if (!sender->page) {
    call_done(done, nullptr, "The page is closed.");
    return;
  }
  WebKitUserMessage* message = webkit_user_message_new(kInvokeMessage, g_variant_new_string(text ? text : ""));
  webkit_web_page_send_message_to_view(sender->page, message, nullptr, on_reply, g_object_ref(done));
}

// The page's current document's script context, which its events go to; none for a document
// outside the application's origin.
constexpr const char* kPageContext = "tt-page-context";

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  if (!webkit_frame_is_main_frame(frame)) return;
  if (!tt::fw::gtk::is_app_uri(webkit_frame_get_uri(frame))) {
    g_object_set_data(G_OBJECT(page), kPageContext, nullptr);
    return;
  }
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  g_object_set_data_full(G_OBJECT(page), kPageContext, context, g_object_unref);
  auto* sender = new Sender{page};
  g_object_add_weak_pointer(G_OBJECT(page), reinterpret_cast<gpointer*>(&sender->page));
  g_autoptr(JSCValue) function = jsc_value_new_function(context, "__ttPost", G_CALLBACK(post), sender, forget_sender,
                                                        G_TYPE_NONE, 2, G_TYPE_STRING, JSC_TYPE_VALUE);
  g_autoptr(JSCValue) global = jsc_context_get_global_object(context);
  // Neither writable nor configurable: a page script cannot put another function in its place.
  jsc_value_object_define_property_data(global, "__ttPost", static_cast<JSCValuePropertyFlags>(0), function);
}

gboolean on_page_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  if (std::strcmp(webkit_user_message_get_name(message), kEventMessage) != 0) return FALSE;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ss)"))) return TRUE;
  auto* context = static_cast<JSCContext*>(g_object_get_data(G_OBJECT(page), kPageContext));
  if (!context) return TRUE;
  const char* event = nullptr;
  const char* payload = nullptr;
  g_variant_get(parameters, "(&s&s)", &event, &payload);
  g_autoptr(JSCValue) native = jsc_context_get_value(context, "__ttNative");
  if (!jsc_value_is_object(native)) return TRUE;
  g_autoptr(JSCValue) result = jsc_value_object_invoke_method(native, "event", G_TYPE_STRING, event, G_TYPE_STRING,
                                                             payload, G_TYPE_NONE);
  return TRUE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_page_message), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                   nullptr);
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
}
