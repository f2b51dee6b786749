/*
 * Puts a GTK top-level window with a WebKit view behind a window interface that speaks physical
 * pixels. The getters and setters run on the GTK thread through on_main, which answers with a
 * failure once the window has gone. A request from the page is held under a number until the
 * application answers or drops it, and events travel the other way as messages to the page. GTK
 * signals keep the cached size, position, minimized and drag state current and are passed on as
 * window events. The signal handlers and the reload timer carry a bare pointer to the object, so
 * both are detached before it dies.
 */
#include <gdk/gdkx.h>
#undef Status  // Xlib's macro would hide tt::Status

#include "framework/gtk/web_window.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "framework/assets.h"
#include "framework/gtk/gtk_app.h"

namespace tt::fw::gtk {

namespace {

constexpr const char* kClosed = "The window is closed.";
// A page is loaded again after its web process ended at most this often, so a page that takes its
// process down at once does not reload in a loop.
constexpr gint64 kReloadSpacingUs = 60 * G_USEC_PER_SEC;

std::int32_t to_physical(double logical, double scale) { return static_cast<std::int32_t>(std::lround(logical * scale)); }
std::uint32_t to_physical_size(double logical, double scale) {
  // A negative size is raised to 0 first, since the cast to unsigned would turn it into a huge
  // number.
  return static_cast<std::uint32_t>(std::max(0L, std::lround(logical * scale)));
}
// Rounding means an odd physical size does not survive the round trip at scale 2: 301 becomes 151
// logical, which reads back as 302.
int to_logical(double physical, double scale) { return static_cast<int>(std::lround(physical / scale)); }

// Turns off the throttling of hidden pages' timers (one tick per two seconds by default).
void disable_hidden_page_throttling(WebKitSettings* settings) {
  // The feature is looked up by name because it has no setter of its own in the settings; if the
  // engine does not list it, nothing changes.
  g_autoptr(WebKitFeatureList) features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (g_strcmp0(webkit_feature_get_identifier(feature), "HiddenPageDOMTimerThrottling") == 0)
      webkit_settings_set_feature_enabled(settings, feature, FALSE);
  }
}

// Texts that cross to the page travel as GVariant texts, which must be UTF-8.
std::string as_utf8(const std::string& text) {
  // Valid text passes through untouched; in other text the broken sequences are replaced, so an
  // answer arrives altered rather than not at all.
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
  g_autofree char* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  return valid;
}

}  // namespace

// The work must return a type that can hold a failure, as the closed window and the ended loop are
// both reported through it.
template <typename F>
auto WebWindow::on_main(F&& work) const -> decltype(work()) {
  using R = decltype(work());
  // The window is tested inside the handed-over function and not before it, because it can be
  // destroyed while the call waits for the GTK thread. The captures are references, which works as
  // the result is awaited here.
  return app_.on_main([&]() -> R { return window_.get() ? work() : R(fail(kClosed)); }, R(fail(kLoopEnded)));
}

WebWindow::WebWindow(GtkApp& app, WindowOptions options) : app_(app), options_(std::move(options)) {}

WebWindow::~WebWindow() {
  // The timer holds a bare pointer to this object, so it goes first, even when the window is
  // already destroyed.
  cancel_reload();
  if (!window_) return;
  // Without the disconnects, destroying the window below would call on_destroy on an object that
  // is halfway through its destructor.
  g_signal_handlers_disconnect_by_data(window_.get(), this);
  if (view_) g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(content_.get(), this);
  // The window (and the view in it) goes before the content manager the view uses.
  window_.reset();
}

Result<std::shared_ptr<WebWindow>> WebWindow::create(GtkApp& app, const WindowOptions& options) {
  std::shared_ptr<WebWindow> window(new WebWindow(app, options));
  // When building fails the object is dropped again; its destructor copes with a window that was
  // not created.
  if (auto built = window->build(); !built) return built.failure();
  return window;
}

Status WebWindow::build() {
  window_.reset(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  if (!window_.get()) return fail("GTK could not create a window");
  GtkWindow* w = GTK_WINDOW(window_.get());
  gtk_window_set_title(w, options_.title.c_str());
  gtk_window_set_default_size(w, static_cast<int>(options_.inner_size.width), static_cast<int>(options_.inner_size.height));
  // Set before the first show, so a fixed-size window already has its minimum and maximum when the
  // window manager first sees it.
  apply_size_limits(options_.inner_size.width, options_.inner_size.height);
  gtk_window_set_decorated(w, options_.decorations);
  gtk_window_set_deletable(w, options_.closable);
  gtk_window_set_skip_taskbar_hint(w, options_.skip_taskbar);
  gtk_window_set_skip_pager_hint(w, options_.skip_taskbar);
  gtk_window_set_keep_above(w, options_.always_on_top);
  gtk_window_set_keep_below(w, options_.always_on_bottom);
  gtk_window_set_focus_on_map(w, options_.focus_on_show);
  gtk_window_set_accept_focus(w, options_.focusable);
  if (options_.visible_on_all_workspaces) gtk_window_stick(w);
  if (options_.center) gtk_window_set_position(w, GTK_WIN_POS_CENTER);
  // A window that never takes the focus, stays on top and keeps out of the taskbar is a
  // notification: window managers map it without focus and without a frame.
  if (!options_.focus_on_show && options_.always_on_top && options_.skip_taskbar) {
    // The type hint has to be in place before the window is mapped. The next call overrides the
    // focusable option that was applied above.
    gtk_window_set_type_hint(w, GDK_WINDOW_TYPE_HINT_NOTIFICATION);
    gtk_window_set_accept_focus(w, FALSE);
  }
  if (options_.transparent) {
    GdkScreen* screen = gtk_widget_get_screen(window_.get());
    // The visual can be changed just until the window is realized, further down. If the screen has
    // no visual with alpha, the default one stays.
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(window_.get(), visual);
    // Keeps GTK from painting the theme's background over the clear pixels.
    gtk_widget_set_app_paintable(window_.get(), TRUE);
    // Every frame starts from clear pixels, so a window that shrank keeps nothing of its old drawing.
    g_signal_connect(window_.get(), "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer) -> gboolean {
                       cairo_save(cr);
                       // SOURCE replaces the pixels, alpha included; with the default operator a
                       // fully transparent colour would change nothing. Save and restore keep the
                       // operator from leaking into later drawing.
                       cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
                       cairo_set_source_rgba(cr, 0, 0, 0, 0);
                       cairo_paint(cr);
                       cairo_restore(cr);
                       // FALSE lets the drawing go on to the web view.
                       return FALSE;
                     }),
                     nullptr);
  }

  // The script is added before the page is loaded and runs at document start, so the bridge is
  // there before the page's own scripts. It goes into the top frame and not into embedded ones.
  content_.reset(webkit_user_content_manager_new());
  const auto& assets = *app_.context().assets;
  g_autoptr(WebKitUserScript) script = webkit_user_script_new(
      std::string(assets.bridge_script).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_.get(), script);

  g_autoptr(WebKitSettings) settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  if (!options_.background_throttling) disable_hidden_page_throttling(settings);
  // The pages are small cards: drawing them on the CPU spares every window a GL context, and on a
  // display without GPU rendering the first frame after a show comes about 20 ms sooner.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  // Null means there is no view to share a process with; this view then gets the context and the
  // automation flag itself.
  WebKitWebView* related = app_.related_view();
  // A related view shares the first view's web process and inherits its automation setting.
  gpointer view = related ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "user-content-manager", content_.get(),
                                         "settings", settings, nullptr)
                          : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app_.web_context(), "user-content-manager",
                                         content_.get(), "settings", settings, "is-controlled-by-automation",
                                         static_cast<gboolean>(app_.automation()), nullptr);
  // A bare pointer: the container takes the reference when the view is added below, so view_ is
  // valid as long as the window and is set to null in on_destroy.
  view_ = WEBKIT_WEB_VIEW(view);
  if (options_.transparent) {
    // The view paints an opaque background by default, which would cover the transparent window.
    GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view_, &clear);
  }
  gtk_container_add(GTK_CONTAINER(window_.get()), GTK_WIDGET(view_));

  // Connected before the window is realized and the page is loaded, so the first size, state and
  // load signals are not missed.
  g_signal_connect(window_.get(), "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window_.get(), "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_.get(), "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(window_.get(), "focus-out-event", G_CALLBACK(on_focus_out), this);
  g_signal_connect(window_.get(), "window-state-event", G_CALLBACK(on_window_state), this);
  g_signal_connect(window_.get(), "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(view_, "close", G_CALLBACK(on_view_close), this);
  g_signal_connect(view_, "user-message-received", G_CALLBACK(on_page_message), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);

  gtk_widget_show(GTK_WIDGET(view_));
  // Creates the underlying GdkWindow without showing it, so inner_position works for a window that
  // starts hidden.
  gtk_widget_realize(window_.get());
  std::string page = options_.page;
  while (!page.empty() && page.front() == '/') page.erase(page.begin());
  // Leading slashes were removed above, so both "settings.html" and "/settings.html" end up with a
  // single slash after the origin; an empty page loads the origin's root.
  webkit_web_view_load_uri(view_, (std::string(kAppOrigin) + "/" + page).c_str());
  if (options_.visible) gtk_widget_show(window_.get());
  return {};
}

// Minimum and maximum sizes; a window the user may not resize keeps min = max = its size, so the
// program can still resize it.
void WebWindow::apply_size_limits(double width, double height) {
  // Sizes are in logical pixels. The mask tells GTK which fields count, so a mask of 0 lifts
  // earlier limits.
  GdkGeometry hints{};
  int mask = 0;
  if (!options_.resizable) {
    // The minimum and maximum must follow each resize made by the program: the size setters call
    // this before gtk_window_resize, which would otherwise be held to the old size.
    hints.min_width = hints.max_width = static_cast<int>(width);
    hints.min_height = hints.max_height = static_cast<int>(height);
    mask = GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE;
  } else {
    if (options_.min_inner_size) {
      hints.min_width = static_cast<int>(options_.min_inner_size->width);
      hints.min_height = static_cast<int>(options_.min_inner_size->height);
      mask |= GDK_HINT_MIN_SIZE;
    }
    if (options_.max_inner_size) {
      hints.max_width = static_cast<int>(options_.max_inner_size->width);
      hints.max_height = static_cast<int>(options_.max_inner_size->height);
      mask |= GDK_HINT_MAX_SIZE;
    }
  }
  gtk_window_set_geometry_hints(GTK_WINDOW(window_.get()), nullptr, &hints, static_cast<GdkWindowHints>(mask));
}

// GTK3 scale factors are whole numbers. The fallback of 1 keeps the conversions from dividing by
// zero.
double WebWindow::scale_now() const { return window_.get() ? std::max(1, gtk_widget_get_scale_factor(window_.get())) : 1; }

Status WebWindow::show() {
  return on_main([&]() -> Status {
    gtk_widget_show(window_.get());
    return {};
  });
}

Status WebWindow::hide() {
  return on_main([&]() -> Status {
    gtk_widget_hide(window_.get());
    return {};
  });
}

// Focus goes to a shown window only: a hidden one stays hidden (callers show before they focus).
Status WebWindow::set_focus() {
  return on_main([&]() -> Status {
    // Asking a hidden window to take the focus counts as success; presenting it would show it.
    if (!gtk_widget_get_visible(window_.get())) return {};
    GdkWindow* gdk = gtk_widget_get_window(window_.get());
    // Window managers may ignore focus requests with an old timestamp, so the current time is
    // fetched from the X server. Before the window is realized there is nothing to ask with, and
    // the generic value is used.
    guint32 now = gdk ? gdk_x11_get_server_time(gdk) : GDK_CURRENT_TIME;
    gtk_window_present_with_time(GTK_WINDOW(window_.get()), now);
    return {};
  });
}

Status WebWindow::close() {
  return on_main([&]() -> Status {
    // Closes without asking: unlike on_delete this does not go through request_close. on_destroy
    // runs inside this call, so window_ is null when it returns.
    gtk_widget_destroy(window_.get());
    return {};
  });
}

Result<bool> WebWindow::is_visible() const {
  return on_main([&]() -> Result<bool> { return static_cast<bool>(gtk_widget_get_visible(window_.get())); });
}

Result<bool> WebWindow::is_focused() const {
  return on_main([&]() -> Result<bool> { return static_cast<bool>(gtk_window_is_active(GTK_WINDOW(window_.get()))); });
}

Result<bool> WebWindow::is_minimized() const {
  // Taken from the last window-state signal, not queried from GTK.
  return on_main([&]() -> Result<bool> { return minimized_; });
}

Result<double> WebWindow::scale_factor() const {
  return on_main([&]() -> Result<double> { return scale_now(); });
}

Result<Position> WebWindow::outer_position() const {
  return on_main([&]() -> Result<Position> {
    int x = 0, y = 0;
    // This is the corner of the frame, whereas inner_position reports where the content begins;
    // with decorations the two differ.
    gtk_window_get_position(GTK_WINDOW(window_.get()), &x, &y);
    double s = scale_now();
    return Position{to_physical(x, s), to_physical(y, s)};
  });
}

Result<Position> WebWindow::inner_position() const {
  return on_main([&]() -> Result<Position> {
    GdkWindow* gdk = gtk_widget_get_window(window_.get());
    if (!gdk) return fail("The window is not realized.");
    int x = 0, y = 0;
    gdk_window_get_origin(gdk, &x, &y);
    double s = scale_now();
    return Position{to_physical(x, s), to_physical(y, s)};
  });
}

Result<Size> WebWindow::outer_size() const {
  return on_main([&]() -> Result<Size> {
    double s = scale_now();
    GdkWindow* gdk = gtk_widget_get_window(window_.get());
    // The window manager's frame is known just for a mapped window; a hidden one reports its
    // content size instead.
    if (gdk && gtk_widget_get_mapped(window_.get())) {
      GdkRectangle frame;
      gdk_window_get_frame_extents(gdk, &frame);
      return Size{to_physical_size(frame.width, s), to_physical_size(frame.height, s)};
    }
    int w = 0, h = 0;
    gtk_window_get_size(GTK_WINDOW(window_.get()), &w, &h);
    return Size{to_physical_size(w, s), to_physical_size(h, s)};
  });
}

Result<Size> WebWindow::inner_size() const {
  return on_main([&]() -> Result<Size> {
    int w = 0, h = 0;
    gtk_window_get_size(GTK_WINDOW(window_.get()), &w, &h);
    double s = scale_now();
    return Size{to_physical_size(w, s), to_physical_size(h, s)};
  });
}

Result<std::optional<Monitor>> WebWindow::current_monitor() const {
  return on_main([&]() -> Result<std::optional<Monitor>> {
    GdkWindow* gdk = gtk_widget_get_window(window_.get());
    GdkDisplay* display = gdk_display_get_default();
    if (!gdk || !display) return std::optional<Monitor>();
    GdkMonitor* monitor = gdk_display_get_monitor_at_window(display, gdk);
    if (!monitor) return std::optional<Monitor>();
    for (const auto& m : app_.monitors()) {
      GdkRectangle geometry;
      gdk_monitor_get_geometry(monitor, &geometry);
      int s = gdk_monitor_get_scale_factor(monitor);
      // The GDK monitor is matched to the application's list by its corner in physical pixels:
      // logical (1920, 0) at scale 2 is looked for as (3840, 0). Without a match the result is
      // empty, not a failure.
      if (m.frame.position == Position{geometry.x * s, geometry.y * s}) return std::optional<Monitor>(m);
    }
    return std::optional<Monitor>();
  });
}

Status WebWindow::set_position(Position outer) {
  return on_main([&]() -> Status {
    double s = scale_now();
    gtk_window_move(GTK_WINDOW(window_.get()), to_logical(outer.x, s), to_logical(outer.y, s));
    return {};
  });
}

Status WebWindow::set_size(Size inner) {
  return on_main([&]() -> Status {
    double s = scale_now();
    // GTK rejects sizes below 1, and a small physical size can round to 0 on a scaled display.
    int w = std::max(1, to_logical(inner.width, s));
    int h = std::max(1, to_logical(inner.height, s));
    if (!options_.resizable) apply_size_limits(w, h);
    gtk_window_resize(GTK_WINDOW(window_.get()), w, h);
    return {};
  });
}

Status WebWindow::set_logical_size(LogicalSize inner) {
  return on_main([&]() -> Status {
    // Takes logical units as they are, so the scale plays no part; the fraction is rounded.
    int w = std::max(1, static_cast<int>(std::lround(inner.width)));
    int h = std::max(1, static_cast<int>(std::lround(inner.height)));
    if (!options_.resizable) apply_size_limits(w, h);
    gtk_window_resize(GTK_WINDOW(window_.get()), w, h);
    return {};
  });
}

Status WebWindow::set_frame(Rect outer) {
  return on_main([&]() -> Status {
    double s = scale_now();
    int inner_w = 0, inner_h = 0;
    gtk_window_get_size(GTK_WINDOW(window_.get()), &inner_w, &inner_h);
    // While the window is not mapped the frame is taken to be as large as the content, so no
    // border is subtracted.
    int frame_w = inner_w, frame_h = inner_h;
    if (GdkWindow* gdk = gtk_widget_get_window(window_.get()); gdk && gtk_widget_get_mapped(window_.get())) {
      GdkRectangle frame;
      gdk_window_get_frame_extents(gdk, &frame);
      frame_w = frame.width;
      frame_h = frame.height;
    }
    // GTK resizes the content, so the frame's share is taken off. With content 400x300 in a frame
    // of 404x330, a wanted outer size of 800x660 at scale 1 gives a content of 796x630.
    int w = std::max(1, to_logical(outer.size.width, s) - (frame_w - inner_w));
    int h = std::max(1, to_logical(outer.size.height, s) - (frame_h - inner_h));
    if (!options_.resizable) apply_size_limits(w, h);
    gtk_window_move(GTK_WINDOW(window_.get()), to_logical(outer.position.x, s), to_logical(outer.position.y, s));
    gtk_window_resize(GTK_WINDOW(window_.get()), w, h);
    return {};
  });
}

Status WebWindow::set_title(const std::string& title) {
  return on_main([&]() -> Status {
    gtk_window_set_title(GTK_WINDOW(window_.get()), title.c_str());
    return {};
  });
}

Status WebWindow::set_skip_taskbar(bool skip) {
  return on_main([&]() -> Status {
    // The taskbar and the pager are separate hints and are kept equal, as in build().
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window_.get()), skip);
    gtk_window_set_skip_pager_hint(GTK_WINDOW(window_.get()), skip);
    return {};
  });
}

Status WebWindow::set_decorations(bool decorated) {
  return on_main([&]() -> Status {
    gtk_window_set_decorated(GTK_WINDOW(window_.get()), decorated);
    return {};
  });
}

Status WebWindow::start_dragging() {
  return on_main([&]() -> Status {
    GdkDisplay* display = gtk_widget_get_display(window_.get());
    GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return fail("There is no pointer to drag the window with.");
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    // Set before the drag begins, because the window manager's grab can take the focus away at
    // once and on_focus_out must already know the reason.
    dragging_ = true;
    gtk_window_begin_move_drag(GTK_WINDOW(window_.get()), GDK_BUTTON_PRIMARY, x, y, gtk_get_current_event_time());
    return {};
  });
}

Status WebWindow::attach_child(Window& child) {
  auto* web_child = dynamic_cast<WebWindow*>(&child);
  if (!web_child) return fail("The child is not a window of this application.");
  return on_main([&]() -> Status {
    // on_main has checked just this window; the child can have been closed on its own.
    if (!web_child->window_.get()) return fail(kClosed);
    gtk_window_set_transient_for(GTK_WINDOW(web_child->window_.get()), GTK_WINDOW(window_.get()));
    return {};
  });
}

std::uint64_t WebWindow::add_page_listener(const std::string& event) {
  // Ids count up and are not reused, and one event may be listened to several times. page_listens
  // stays true until the last listener for the name is removed or the page is replaced.
  page_listeners_[next_page_listener_] = event;
  return next_page_listener_++;
}

void WebWindow::remove_page_listener(std::uint64_t id) { page_listeners_.erase(id); }

bool WebWindow::page_listens(const std::string& event) const {
  for (const auto& [id, name] : page_listeners_)
    if (name == event) return true;
  return false;
}

// The answer goes back as the reply to the page's message; no script runs for it.
void WebWindow::answer(std::uint64_t held, const std::string& text) {
  auto it = replies_.find(held);
  // An unknown number is normal: the page may have been replaced or the window destroyed while the
  // application was still working. The late answer is then dropped.
  if (it == replies_.end()) return;
  webkit_user_message_send_reply(it->second.get(),
                                 webkit_user_message_new(kAnswerMessage, g_variant_new_string(as_utf8(text).c_str())));
  // Removed after sending, so a second answer with the same number finds nothing.
  replies_.erase(it);
}

// Lets go of the held message without sending an answer; an unknown number is ignored.
void WebWindow::drop_reply(std::uint64_t held) { replies_.erase(held); }

void WebWindow::deliver_event(const std::string& event, const std::string& payload) {
  // The view is null once the window is destroyed, and an event for it then disappears silently.
  if (!view_) return;
  // Unlike an answer, a broken event is dropped and not repaired: "(ss)" takes valid UTF-8 only,
  // and a changed name could reach the wrong listeners.
  if (!g_utf8_validate(event.data(), static_cast<gssize>(event.size()), nullptr) ||
      !g_utf8_validate(payload.data(), static_cast<gssize>(payload.size()), nullptr)) {
    std::fprintf(stderr, "ipc: dropped the event %s for %s: not UTF-8\n", event.c_str(), options_.label.c_str());
    return;
  }
  webkit_web_view_send_message_to_page(
      view_, webkit_user_message_new(kEventMessage, g_variant_new("(ss)", event.c_str(), payload.c_str())), nullptr,
      nullptr, nullptr);
}

gboolean WebWindow::on_configure(GtkWidget*, GdkEventConfigure*, gpointer self) {
  auto* w = static_cast<WebWindow*>(self);
  // Both values are read before any handler runs. GTK sends this signal for moves, resizes and
  // repeats alike, so comparing with the last values decides which events go out; the first signal
  // can report both.
  auto size = w->outer_size();
  auto position = w->outer_position();
  if (size && (!w->last_size_ || *w->last_size_ != *size)) {
    w->last_size_ = *size;
    WindowEvent event{WindowEventKind::Resized, *size, {}};
    w->app_.window_event(*w, event);
  }
  // A handler of the Resized event may have closed the window, so it is checked again before the
  // second event.
  if (w->window_.get() && position && (!w->last_position_ || *w->last_position_ != *position)) {
    w->last_position_ = *position;
    WindowEvent event{WindowEventKind::Moved, {}, *position};
    w->app_.window_event(*w, event);
  }
  return FALSE;
}

gboolean WebWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<WebWindow*>(self)->app_.request_close(*static_cast<WebWindow*>(self));
  return TRUE;  // request_close destroys the window unless a handler kept it
}

gboolean WebWindow::on_focus_in(GtkWidget*, GdkEvent*, gpointer self) {
  auto* w = static_cast<WebWindow*>(self);
  // Getting the focus back marks the end of a drag, after which a loss of focus counts again.
  w->dragging_ = false;
  WindowEvent event{WindowEventKind::Focused};
  w->app_.window_event(*w, event);
  return FALSE;
}

gboolean WebWindow::on_focus_out(GtkWidget*, GdkEvent*, gpointer self) {
  auto* w = static_cast<WebWindow*>(self);
  // The window manager's grab for a move is no loss of focus: the popover must not hide under
  // the pointer that drags it.
  if (w->dragging_) return FALSE;
  WindowEvent event{WindowEventKind::Unfocused};
  w->app_.window_event(*w, event);
  return FALSE;
}

gboolean WebWindow::on_window_state(GtkWidget*, GdkEventWindowState* state, gpointer self) {
  static_cast<WebWindow*>(self)->minimized_ = (state->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  return FALSE;
}

void WebWindow::on_destroy(GtkWidget*, gpointer self) {
  auto* w = static_cast<WebWindow*>(self);
  // A reload still waiting would have no view to act on. The pointers are cleared next, so calls
  // made by the handlers below fail with kClosed and do not reach a widget in destruction.
  w->cancel_reload();
  (void)w->window_.release();  // GTK is destroying it
  w->view_ = nullptr;
  w->forget_page();
  WindowEvent event{WindowEventKind::Destroyed};
  w->app_.window_event(*w, event);
  // Comes last, because the application may let go of the window here; w must not be used after
  // it.
  w->app_.window_destroyed(*w);
}

void WebWindow::on_view_close(WebKitWebView*, gpointer self) {
  auto* w = static_cast<WebWindow*>(self);
  // The page asked to close itself. This goes straight to destruction and, unlike on_delete, gives
  // no handler a chance to keep the window.
  if (w->window_.get()) gtk_widget_destroy(w->window_.get());
}

void WebWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent load, gpointer self) {
  auto* w = static_cast<WebWindow*>(self);
  // WebKit also reports a finished load after a failed one, so this alone does not prove that the
  // page is there.
  if (load == WEBKIT_LOAD_FINISHED) w->app_.page_loaded(*w);
  if (load != WEBKIT_LOAD_COMMITTED) return;
  // Done at the commit and not when the load starts: until then the old page is still running and
  // may be waiting for answers.
  w->forget_page();
}

gboolean WebWindow::on_page_message(WebKitWebView*, WebKitUserMessage* message, gpointer self) {
  auto* w = static_cast<WebWindow*>(self);
  // FALSE leaves messages with another name to other handlers.
  if (g_strcmp0(webkit_user_message_get_name(message), kInvokeMessage) != 0) return FALSE;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  // The type is checked before the text is read. TRUE marks the message as dealt with although it
  // gets no answer.
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING)) {
    std::fprintf(stderr, "ipc: dropped a message from %s that is not a text\n", w->options_.label.c_str());
    return TRUE;
  }
  gsize size = 0;
  const char* data = g_variant_get_string(parameters, &size);
  const std::uint64_t held = w->next_reply_++;
  // Held before the application is told, as it may answer from inside page_message. The extra
  // reference keeps the message alive for an answer that comes after this signal has returned.
  w->replies_.emplace(held, GObjectPtr<WebKitUserMessage>(WEBKIT_USER_MESSAGE(g_object_ref(message))));
  // The view points into the message's own data, so a receiver that needs the text later has to
  // copy it.
  w->app_.page_message(*w, std::string_view(data, size), held);
  return TRUE;
}

// A web process that crashed or went over the engine's memory limit leaves its pages blank and
// their timers stopped; each page is loaded again, as after a start, at most once a minute.
void WebWindow::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
  auto* w = static_cast<WebWindow*>(self);
  // A process ended through the API was ended on purpose. With a reload already scheduled, a
  // second one would just repeat it.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API || w->reload_source_) return;
  const char* cause = reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "went over its memory limit";
  // The old page cannot receive answers any more, so its held messages and listeners go at once,
  // even if the reload has to wait.
  w->forget_page();
  // Monotonic time, so clock changes do not matter; 0 stands for "not reloaded yet". If the last
  // reload was 20 s ago the wait is 40 s; after more than 60 s it is negative and the page is
  // loaded at once.
  const gint64 wait = w->last_reload_ ? w->last_reload_ + kReloadSpacingUs - g_get_monotonic_time() : 0;
  if (wait <= 0) {
    std::fprintf(stderr, "window %s: its web process %s; loading the page again\n", w->options_.label.c_str(), cause);
    w->reload_page();
    return;
  }
  // The seconds are rounded up for the log, so a wait of 29.2 s reads as 30 and a short one does
  // not read as 0.
  std::fprintf(stderr, "window %s: its web process %s again; loading the page again in %lld s\n",
               w->options_.label.c_str(), cause, static_cast<long long>((wait + G_USEC_PER_SEC - 1) / G_USEC_PER_SEC));
  // Microseconds become milliseconds here: 40000000 / 1000 = 40000. The id is kept so that
  // cancel_reload can remove the timer.
  w->reload_source_ = g_timeout_add(static_cast<guint>(wait / 1000), +[](gpointer self) -> gboolean {
    auto* w = static_cast<WebWindow*>(self);
    // Cleared before the reload, because the source removes itself on return; a stale id would
    // block later reloads and make cancel_reload remove a source that is gone.
    w->reload_source_ = 0;
    w->reload_page();
    return G_SOURCE_REMOVE;
  }, w);
}

// Numbers and listeners belong to one loaded page. Clearing them together keeps a new page from
// getting the old one's answers or events.
void WebWindow::forget_page() {
  page_listeners_.clear();
  replies_.clear();
}

void WebWindow::reload_page() {
  // The time is taken at the attempt, not at its success, so a page that fails during loading is
  // held to the same spacing.
  last_reload_ = g_get_monotonic_time();
  if (view_) webkit_web_view_reload(view_);
}

void WebWindow::cancel_reload() {
  if (reload_source_) g_source_remove(reload_source_);
  // Resetting the id makes a second call harmless, which matters as both on_destroy and the
  // destructor call this.
  reload_source_ = 0;
}

// Pages stay on the application's own origin; any other navigation of the top frame is refused.
gboolean WebWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer self) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // Requests for a new window are refused whatever their address, so a page cannot open a window
    // by itself.
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // Other decisions, such as those about responses, are left to WebKit's default handling.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitURIRequest* request = webkit_navigation_action_get_request(webkit_navigation_policy_decision_get_navigation_action(navigation));
  const char* uri = webkit_uri_request_get_uri(request);
  if (is_app_uri(uri)) return FALSE;
  std::fprintf(stderr, "window %s: refused to navigate to %s\n", static_cast<WebWindow*>(self)->options_.label.c_str(),
               uri ? uri : "(none)");
  // Returning TRUE says that the decision has been made, so the refusal has to be recorded on it
  // first.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace tt::fw::gtk
