#pragma once
// One top-level GTK window with one web view. Every method may be called from any thread: off the
// main loop it runs there and waits.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>

#include "core/glib_support.h"
#include "framework/window.h"

namespace tt::fw::gtk {

class GtkApp;

class WebWindow : public Window {
 public:
  // Creates the window and starts loading its page; main loop only.
  static Result<std::shared_ptr<WebWindow>> create(GtkApp& app, const WindowOptions& options);
  ~WebWindow() override;

  std::string label() const override { return options_.label; }
  Status show() override;
  Status hide() override;
  Status set_focus() override;
  Status close() override;
  Result<bool> is_visible() const override;
  Result<bool> is_focused() const override;
  Result<bool> is_minimized() const override;
  Result<double> scale_factor() const override;
  Result<Position> outer_position() const override;
  Result<Position> inner_position() const override;
  Result<Size> outer_size() const override;
  Result<Size> inner_size() const override;
  Result<std::optional<Monitor>> current_monitor() const override;
  Status set_position(Position outer) override;
  Status set_size(Size inner) override;
  Status set_logical_size(LogicalSize inner) override;
  Status set_frame(Rect outer) override;
  Status set_title(const std::string& title) override;
  Status set_skip_taskbar(bool skip) override;
  Status set_decorations(bool decorated) override;
  Status attach_child(Window& child) override;
  Status start_dragging() override;

  // Main loop only.
  GtkWindow* gtk_window() const { return GTK_WINDOW(window_.get()); }
  WebKitWebView* view() const { return view_; }
  bool alive() const { return window_ != nullptr; }
  // Page listeners: the page hears an event while it has at least one listener for it.
  std::uint64_t add_page_listener(const std::string& event);
  void remove_page_listener(std::uint64_t id);
  bool page_listens(const std::string& event) const;
  // A page message's reply, held until the call is answered; a new document drops its old ones.
  void answer(std::uint64_t held, const std::string& text);
  void drop_reply(std::uint64_t held);
  // Calls the bridge's event entry with the event's name and its payload's JSON text.
  void deliver_event(const std::string& event, const std::string& payload);

 private:
  WebWindow(GtkApp& app, WindowOptions options);
  Status build();
  template <typename F>
  auto on_main(F&& work) const -> decltype(work());
  void apply_size_limits(double width, double height);
  double scale_now() const;

  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_window_state(GtkWidget*, GdkEventWindowState*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static void on_view_close(WebKitWebView*, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer self);
  static gboolean on_page_message(WebKitWebView*, WebKitUserMessage*, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer self);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
  // Drops what the page's document asked for: its event listeners and its unanswered replies.
  void forget_page();
  void reload_page();
  void cancel_reload();

  GtkApp& app_;
  WindowOptions options_;
  Owned<GtkWidget, gtk_widget_destroy> window_;
  WebKitWebView* view_ = nullptr;  // held by window_
  GObjectPtr<WebKitUserContentManager> content_;
  bool minimized_ = false;
  bool dragging_ = false;  // the window manager moves the window with the pointer
  std::optional<Size> last_size_;
  std::optional<Position> last_position_;
  std::map<std::uint64_t, std::string> page_listeners_;
  std::uint64_t next_page_listener_ = 1;
  std::map<std::uint64_t, GObjectPtr<WebKitUserMessage>> replies_;  // page calls not yet answered
  std::uint64_t next_reply_ = 1;
  gint64 last_reload_ = 0;  // monotonic microseconds; 0 before the first reload
  guint reload_source_ = 0;  // a reload waiting for its turn
};

}  // namespace tt::fw::gtk
