/*
 * Runs the application on GTK and WebKitGTK: it owns the main loop, the windows, the tray icons
 * and the plugins, and serves pages and local files through its own URI schemes. Other threads
 * hand work to the main thread through post, or through invoke_blocking when they must wait for
 * it; both feed one queue that drain empties. A page's call enters at page_message, is offered to
 * the built-in page operations and then to the command handler, and its answer returns through the
 * queue. When gtk_main returns, run_loop drops the remaining tasks and wakes blocked callers with
 * a failure.
 */
#include "framework/gtk/gtk_app.h"

#include <libsoup/soup.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "framework/engine_environment.h"
#include "framework/gtk/plugins.h"
#include "framework/gtk/web_window.h"
#include "framework/local_file.h"
#include "framework/page_ops.h"
#include "framework/paths.h"
#include "framework/restart.h"

namespace tt::fw::gtk {

namespace {

// Runs the task's waiter when the task is dropped without running (the loop ended first).
struct BlockingCall {
  std::mutex mutex;
  std::condition_variable done_cv;
  // done ends the wait; ran then tells a finished task from a dropped one.
  bool done = false;
  bool ran = false;
  void finish(bool did_run) {
    std::lock_guard lock(mutex);
    done = true;
    ran = did_run;
    done_cv.notify_all();
  }
};

// Its destructor reports the call as dropped unless the task has already cleared the pointer, so
// the waiter wakes whichever way the task ends.
struct DropGuard {
  std::shared_ptr<BlockingCall> call;
  ~DropGuard() {
    if (call) call->finish(false);
  }
};

void finish_with(WebKitURISchemeRequest* request, int status, const char* reason, const std::string& mime,
                 std::string body, const std::vector<std::pair<std::string, std::string>>& headers) {
  // The body moves to the heap because WebKit reads the stream after this function has returned.
  // The GBytes owns the string and deletes it with its last reference, so the bytes are not copied
  // again.
  auto* copy = new std::string(std::move(body));
  g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(copy->data(), copy->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, copy);
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);
  g_autoptr(WebKitURISchemeResponse) response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, status, reason);
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : headers) soup_message_headers_append(soup_headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, soup_headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
}

}  // namespace

GtkApp::GtkApp(Context context, bool automation, std::vector<std::string> args, Handlers handlers)
    : context_(std::move(context)),
      automation_(automation),
      args_(std::move(args)),
      executable_(executable_path()),
      handlers_(std::move(handlers)),
      main_thread_(std::this_thread::get_id()) {
  // Without the variable no load report is written; see page_loaded.
  if (const char* fd = std::getenv("TT_LOAD_REPORT_FD")) load_report_fd_ = std::atoi(fd);
  // The script hashes are appended as they stand, so each must already be a valid source
  // expression. With the policy "default-src 'self'" and one hash H the result is "default-src
  // 'self'; script-src 'self' H". The configured policy should bring no script-src of its own, as
  // browsers ignore a repeated directive.
  page_policy_ = context_.security_policy + "; script-src 'self'";
  for (const auto& hash : context_.assets->script_hashes) page_policy_ += " " + hash;

  web_context_ = webkit_web_context_get_default();
  webkit_web_context_set_cache_model(web_context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_);
  // Both schemes need both marks: pages of the application fetch from the local file scheme, which
  // is another origin to them, and serve_local_file answers with the matching allow-origin header.
  for (const char* scheme : {kAppScheme, kLocalFileScheme}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }
  // Pages reach this process through the page channel module in their web process.
  const auto channel_folder = executable_.parent_path() / kPageChannelFolder;
  // Only a warning: windows still open without the module, but their calls never arrive.
  if (!std::filesystem::exists(channel_folder / kPageChannelModule))
    std::fprintf(stderr, "web: the page channel %s is missing: pages cannot reach the application\n",
                 (channel_folder / kPageChannelModule).c_str());
  // Must be set before the first web process starts, since the module is loaded as that process
  // comes up.
  webkit_web_context_set_web_extensions_directory(web_context_, channel_folder.c_str());
  webkit_web_context_register_uri_scheme(web_context_, kAppScheme, on_app_scheme, this, nullptr);
  webkit_web_context_register_uri_scheme(web_context_, kLocalFileScheme, on_local_file_scheme, this, nullptr);
  if (automation_) {
    webkit_web_context_set_automation_allowed(web_context_, TRUE);
    g_signal_connect(web_context_, "automation-started", G_CALLBACK(on_automation_started), this);
  }
  // Built last because it receives this object, whose web context and arguments are in place by
  // now.
  plugins_ = std::make_unique<AppPlugins>(*this, args_);
}

GtkApp::~GtkApp() {
  // The engine may end the driver's session after this object, while the process exits.
  if (automation_session_) g_object_weak_unref(G_OBJECT(automation_session_), on_automation_ended, this);
  // Declared outside the locked block so that the windows are released after the mutex is free;
  // window_destroyed takes the same mutex.
  std::map<std::string, std::shared_ptr<WebWindow>> windows;
  {
    std::lock_guard lock(windows_mutex_);
    windows.swap(windows_);
    window_order_.clear();
  }
}

// --- main loop -----------------------------------------------------------------------------

void GtkApp::post(std::function<void()> task) {
  // Callable from any thread. After the loop has ended the task is destroyed without running,
  // which is how a waiting invoke_blocking learns of it.
  std::lock_guard lock(tasks_mutex_);
  if (loop_ended_) return;
  tasks_.push_back(std::move(task));
  // One idle callback serves the whole queue, so a burst of posts adds a single source.
  if (drain_scheduled_) return;
  drain_scheduled_ = true;
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer self) -> gboolean {
        static_cast<GtkApp*>(self)->drain();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

// Each task runs with the mutex released, so it may post more work. The scheduled flag stays set
// meanwhile, and this same loop picks the new tasks up; it is cleared under the lock that found
// the queue empty, so no post can slip between the two.
void GtkApp::drain() {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(tasks_mutex_);
      if (tasks_.empty() || loop_ended_) {
        drain_scheduled_ = false;
        return;
      }
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

Status GtkApp::invoke_blocking(std::function<void()> task) {
  // The main thread runs the task at once: if it waited, it would block the very loop that has to
  // run it.
  if (on_main_thread()) {
    {
      std::lock_guard lock(tasks_mutex_);
      if (loop_ended_) return fail(kLoopEnded);
    }
    task();
    return {};
  }
  auto call = std::make_shared<BlockingCall>();
  // Built in place: a temporary guard would finish the call as dropped when it goes.
  auto guard = std::make_shared<DropGuard>();
  // std::function needs a copyable task, so the guard is shared: the call counts as dropped only
  // when the last copy is gone.
  guard->call = call;
  {
    std::lock_guard lock(tasks_mutex_);
    if (loop_ended_) return fail(kLoopEnded);
  }
  post([task = std::move(task), guard]() mutable {
    task();
    // Clearing the pointer after the report keeps the guard's destructor from overwriting it with
    // "dropped".
    guard->call->finish(true);
    guard->call.reset();
  });
  // Gives up this thread's own reference. If it were kept, a dropped task would not destroy the
  // guard and the wait below would never end.
  guard.reset();
  std::unique_lock lock(call->mutex);
  // The predicate covers a task that finished before the wait began, as well as spurious wakeups.
  call->done_cv.wait(lock, [&] { return call->done; });
  if (!call->ran) return fail(kLoopEnded);
  return {};
}

int GtkApp::run_loop() {
  gtk_main();
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(tasks_mutex_);
    loop_ended_ = true;
    // The tasks are taken out under the lock but destroyed after it, because their destructors run
    // arbitrary captured code, including code that may post again.
    dropped.swap(tasks_);
  }
  dropped.clear();  // wakes blocked callers with a failure
  // Zero when the loop ended without a request_exit.
  return exit_status_.value_or(0);
}

// Success means only that the request was queued; the loop ends later. The first request wins:
// with 3 and then 0, the exit status stays 3 and the handler runs once.
Status GtkApp::request_exit(int status) {
  {
    std::lock_guard lock(tasks_mutex_);
    if (loop_ended_) return fail(kLoopEnded);
  }
  post([this, status] {
    if (exit_status_) return;
    exit_status_ = status;
    if (handlers_.exit_requested) handlers_.exit_requested(*this);
    gtk_main_quit();
  });
  return {};
}

void GtkApp::restart() {
  // Has to come before execve, which does not return on success, so no destructor of this process
  // would run.
  plugins_->before_exit();
  // Links of the application's own scheme stay behind: the new process would open them again.
  auto args = restart_arguments(args_, context_.deep_link_schemes);
  std::vector<char*> argv;
  // These pointers lead into the strings of args, which must stay unchanged until execve.
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // The new process tunes its engine itself; what this one added would pass as the user's own.
  auto environment = launch_environment();
  execve(executable_.c_str(), argv.data(), environment_pointers(environment).data());
  std::fprintf(stderr, "could not restart the application: %s\n", g_strerror(errno));
  // Reached only when execve failed. The plugins have already been told to stop, so the process
  // ends here, without running exit handlers or destructors.
  _exit(0);
}

Result<std::filesystem::path> GtkApp::app_data_dir() const { return app_data_dir_from_home(); }

Status GtkApp::set_activation_policy(ActivationPolicy) { return {}; }

// --- events --------------------------------------------------------------------------------

Status GtkApp::send_to_pages(const std::string* label, const std::string& event, const JsonText& payload) {
  // The label is copied because the task runs after the caller's string may be gone.
  std::optional<std::string> only = label ? std::optional<std::string>(*label) : std::nullopt;
  post([this, only, event, payload] {
    for (auto& window : windows()) {
      auto* web = static_cast<WebWindow*>(window.get());
      // Checked when the task runs, so a page that stops listening before then gets nothing.
      if ((only && web->label() != *only) || !web->page_listens(event)) continue;
      web->deliver_event(event, payload.text());
    }
  });
  return {};
}

// --- windows -------------------------------------------------------------------------------

std::shared_ptr<Window> GtkApp::window(const std::string& label) const {
  std::lock_guard lock(windows_mutex_);
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<Window>> GtkApp::windows() const {
  std::lock_guard lock(windows_mutex_);
  std::vector<std::shared_ptr<Window>> list;
  // Creation order, unlike the map, which sorts by label. Each label in window_order_ must also be
  // in windows_, or at() throws.
  for (const auto& label : window_order_) list.push_back(windows_.at(label));
  return list;
}

Result<std::shared_ptr<Window>> GtkApp::create_window(const WindowOptions& options) {
  if (!on_main_thread()) {
    std::optional<Result<std::shared_ptr<Window>>> result;
    // Capturing by reference is fine because this thread waits for the task. After a successful
    // status the result is always filled.
    auto status = invoke_blocking([&] { result.emplace(create_window(options)); });
    if (!status) return status.failure();
    return std::move(*result);
  }
  // Check and insertion are separate steps; they fit together because creation runs only on the
  // main thread.
  if (window(options.label)) return fail("a window with the label \"" + options.label + "\" already exists");
  auto created = WebWindow::create(*this, options);
  if (!created) return created.failure();
  std::lock_guard lock(windows_mutex_);
  windows_[options.label] = *created;
  window_order_.push_back(options.label);
  return std::shared_ptr<Window>(*created);
}

// Returns the oldest window's view, skipping windows without one, or null when there is none.
WebKitWebView* GtkApp::related_view() const {
  std::lock_guard lock(windows_mutex_);
  for (const auto& label : window_order_)
    if (auto* view = windows_.at(label)->view()) return view;
  return nullptr;
}

// On a focus change the page hears first, and only if it listens; the application's handler then
// gets every kind of event.
void GtkApp::window_event(WebWindow& window, WindowEvent& event) {
  if (event.kind == WindowEventKind::Focused || event.kind == WindowEventKind::Unfocused) {
    std::string label = window.label();
    const std::string name = "window:focus-changed";
    if (window.page_listens(name)) window.deliver_event(name, event.kind == WindowEventKind::Focused ? "true" : "false");
  }
  if (handlers_.window_events) handlers_.window_events(*this, window, event);
}

void GtkApp::window_destroyed(WebWindow& window) {
  std::shared_ptr<WebWindow> keep;  // released after the lock, outside the map
  std::lock_guard lock(windows_mutex_);
  auto it = windows_.find(window.label());
  // Comparing the address as well as the label keeps a window from removing another one registered
  // under the same label.
  if (it == windows_.end() || it->second.get() != &window) return;
  // Also keeps the window alive for the label() call after the erase.
  keep = it->second;
  windows_.erase(it);
  std::erase(window_order_, window.label());
}

// The handler can veto the close through prevent_close. It may also have destroyed the window
// itself, hence the alive() check.
void GtkApp::request_close(WebWindow& window) {
  WindowEvent event{WindowEventKind::CloseRequested};
  if (handlers_.window_events) handlers_.window_events(*this, window, event);
  if (!event.prevent_close && window.alive()) (void)window.close();
}

void GtkApp::page_loaded(WebWindow& window) {
  // A negative descriptor switches the report off. Otherwise each load writes one line, such as
  // "main" and a newline.
  if (load_report_fd_ < 0) return;
  std::string line = window.label() + "\n";
  (void)!::write(load_report_fd_, line.data(), line.size());
}

void GtkApp::theme_changed(Theme theme) {
  // Walks a copy of the list, so a handler may open or close windows on the way.
  for (auto& w : windows()) {
    WindowEvent event{WindowEventKind::ThemeChanged};
    event.theme = theme;
    window_event(*static_cast<WebWindow*>(w.get()), event);
  }
}

// --- page bridge ---------------------------------------------------------------------------

void GtkApp::page_message(WebWindow& window, std::string_view text, std::uint64_t held_reply) {
  // Only the application's own pages may reach the native side.
  const char* uri = window.view() ? webkit_web_view_get_uri(window.view()) : nullptr;
  if (!is_app_uri(uri)) {
    std::fprintf(stderr, "ipc: dropped a message from a page outside the application's origin\n");
    // A message that will get no answer must still give up its held reply.
    window.drop_reply(held_reply);
    return;
  }
  const std::string label = window.label();
  auto message = read_page_call(text);
  if (!message) {
    std::fprintf(stderr, "ipc: dropped a message without an id from the window %s\n", label.c_str());
    window.drop_reply(held_reply);
    return;
  }
  // The page reads its answer as the JSON text [ok, payload].
  std::weak_ptr<Window> sender = this->window(label);
  // The answer is posted, so a command may resolve from another thread. Only a weak reference is
  // held: if the window closes first, the answer is discarded. A success with the payload 3 is
  // sent as [true,3].
  Resolver resolver([this, sender, held_reply](bool ok, const JsonText& payload) {
    std::string answer = (ok ? "[true," : "[false,") + payload.text() + "]";
    post([sender, held_reply, answer = std::move(answer)] {
      if (auto target = sender.lock()) static_cast<WebWindow&>(*target).answer(held_reply, answer);
    });
  });
  // Here the call could be read far enough to be answered, so the page gets a rejection instead of
  // silence.
  if (!message->error.empty()) {
    resolver.reject(message->error);
    return;
  }
  Invoke call{std::move(message->command), std::move(message->args), label, resolver};
  // The hooks refer to the window directly, so they must not be kept beyond its lifetime.
  PageHooks hooks{
      [&window](const std::string& event) { return window.add_page_listener(event); },
      [&window](std::uint64_t listener) { window.remove_page_listener(listener); },
      [this, &window] { request_close(window); },
  };
  // Built-in operations come first, so a command of the same name is not reached. A call that
  // neither side takes is rejected.
  if (handle_page_operation(*this, context_.capability, call, hooks)) return;
  if (!handlers_.commands || !handlers_.commands(*this, call)) resolver.reject(command_not_found(call.command));
}

// --- schemes -------------------------------------------------------------------------------

void GtkApp::on_app_scheme(WebKitURISchemeRequest* request, gpointer self) { static_cast<GtkApp*>(self)->serve_app_asset(request); }

void GtkApp::on_local_file_scheme(WebKitURISchemeRequest* request, gpointer self) {
  static_cast<GtkApp*>(self)->serve_local_file(request);
}

void GtkApp::serve_app_asset(WebKitURISchemeRequest* request) {
  std::string path = webkit_uri_scheme_request_get_path(request) ? webkit_uri_scheme_request_get_path(request) : "/";
  // The root and an empty path both lead to the index page; other paths are looked up as they are.
  if (path.empty() || path == "/") path = "/index.html";
  const Asset* asset = context_.assets->find(path);
  if (!asset) return finish_with(request, 404, "Not Found", "text/plain", "", {});
  auto content = decompress(*asset);
  if (!content) return finish_with(request, 500, "Internal Server Error", "text/plain", "", {});
  std::vector<std::pair<std::string, std::string>> headers;
  // Only HTML documents carry the policy, because it governs the page and what the page loads.
  if (asset->mime == "text/html") headers.push_back({"Content-Security-Policy", page_policy_});
  finish_with(request, 200, "OK", std::string(asset->mime), std::move(*content), headers);
}

void GtkApp::serve_local_file(WebKitURISchemeRequest* request) {
  // A path that cannot be read, lies outside the scope or does not open gets the same 403, so the
  // page cannot tell these cases apart.
  auto forbidden = [&] { finish_with(request, 403, "Forbidden", "text/plain", "", {}); };
  auto data = app_data_dir();
  auto requested = local_file_path(webkit_uri_scheme_request_get_path(request) ? webkit_uri_scheme_request_get_path(request) : "");
  if (!data || !requested) return forbidden();
  // Worked out anew for each request. A pattern that yields no folder is skipped, and with no
  // folders left the scope is empty.
  std::vector<std::filesystem::path> folders;
  for (const auto& pattern : context_.local_file_scope)
    if (auto folder = scope_folder(pattern, *data)) folders.push_back(*folder);
  auto file = resolve_in_scope(folders, *requested);
  if (!file) return forbidden();
  std::ifstream in(*file, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  // An empty file marks only content as failed, not in, so it is still served, with an empty body.
  if (!in) return forbidden();
  gboolean uncertain = FALSE;
  // Judged by the file name alone, since no data is passed.
  g_autofree char* type = g_content_type_guess(file->c_str(), nullptr, 0, &uncertain);
  g_autofree char* mime = type ? g_content_type_get_mime_type(type) : nullptr;
  std::string mime_text = mime ? mime : "application/octet-stream";
  finish_with(request, 200, "OK", mime_text, content.str(), {{"Access-Control-Allow-Origin", kAppOrigin}});
}

// --- automation ----------------------------------------------------------------------------

void GtkApp::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
  auto* app = static_cast<GtkApp*>(self);
  g_autoptr(WebKitApplicationInfo) info = webkit_application_info_new();
  webkit_application_info_set_name(info, app->context_.info.name.c_str());
  webkit_automation_session_set_application_info(session, info);
  // The application ends with the driver's session.
  app->automation_session_ = session;
  // A weak reference does not keep the session alive. The destructor must pass the same function
  // and pointer to take it back.
  g_object_weak_ref(G_OBJECT(session), on_automation_ended, app);
  // The driver's first browsing context is the popover; further contexts get windows of their own.
  g_signal_connect(session, "create-web-view", G_CALLBACK(+[](WebKitAutomationSession*, gpointer self) -> WebKitWebView* {
                     auto* app = static_cast<GtkApp*>(self);
                     // The first configured window, or the label "main" when none is configured;
                     // null if that window is not open.
                     auto main = std::static_pointer_cast<WebWindow>(app->window(app->context_.windows.empty() ? "main" : app->context_.windows.front().label));
                     return main ? main->view() : nullptr;
                   }),
                   app);
}

void GtkApp::on_automation_ended(gpointer self, GObject*) {
  auto* app = static_cast<GtkApp*>(self);
  // Cleared first, so the destructor does not touch a session that is already gone.
  app->automation_session_ = nullptr;
  (void)app->request_exit(0);
}

// --- monitors and pointer ------------------------------------------------------------------

std::vector<Monitor> GtkApp::monitors() const {
  if (!on_main_thread()) return on_main([this] { return monitors(); }, std::vector<Monitor>{});
  std::vector<Monitor> list;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return list;
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkMonitor* m = gdk_display_get_monitor(display, i);
    GdkRectangle g, w;
    gdk_monitor_get_geometry(m, &g);
    gdk_monitor_get_workarea(m, &w);
    // GDK reports geometry in its scaled units, so multiplying gives physical pixels: 1920 x 1080
    // at factor 2 becomes 3840 x 2160. The origin is scaled in the same way.
    int s = std::max(1, gdk_monitor_get_scale_factor(m));
    auto rect = [s](const GdkRectangle& r) {
      return Rect{{r.x * s, r.y * s}, {static_cast<std::uint32_t>(r.width * s), static_cast<std::uint32_t>(r.height * s)}};
    };
    const char* model = gdk_monitor_get_model(m);
    // Every GDK index adds exactly one entry, and primary_monitor relies on that when it uses a
    // GDK index on this list.
    list.push_back({model ? model : "monitor " + std::to_string(i), rect(g), rect(w), static_cast<double>(s)});
  }
  return list;
}

std::optional<Monitor> GtkApp::primary_monitor() const {
  if (!on_main_thread()) return on_main([this] { return primary_monitor(); }, std::optional<Monitor>{});
  GdkDisplay* display = gdk_display_get_default();
  auto list = monitors();
  if (!display || list.empty()) return std::nullopt;
  GdkMonitor* primary = gdk_display_get_primary_monitor(display);
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i)
    if (gdk_display_get_monitor(display, i) == primary) return list[i];
  return list.front();  // X servers without a primary output: the first one
}

Result<Position> GtkApp::cursor_position() const {
  if (!on_main_thread()) return on_main([this] { return cursor_position(); }, Result<Position>(fail(kLoopEnded)));
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return fail("No display.");
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  int x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  // The position takes the root window's factor: (100, 50) at 2 becomes (200, 100).
  int s = std::max(1, gdk_window_get_scale_factor(gdk_get_default_root_window()));
  return Position{x * s, y * s};
}

Result<bool> GtkApp::primary_button_pressed() const {
  if (!on_main_thread()) return on_main([this] { return primary_button_pressed(); }, Result<bool>(fail(kLoopEnded)));
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return fail("No display.");
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  GdkModifierType mask{};
  gdk_device_get_state(pointer, gdk_get_default_root_window(), nullptr, &mask);
  // Reads the button's state at this moment, not from an event, so it also works for presses
  // outside the application's windows.
  return (mask & GDK_BUTTON1_MASK) != 0;
}

// --- menus, tray, plugins ------------------------------------------------------------------

Result<std::shared_ptr<Menu>> GtkApp::create_menu(const std::vector<MenuItemSpec>& items) { return plugins_->create_menu(items); }

Result<std::shared_ptr<TrayIcon>> GtkApp::create_tray(const TrayOptions& options) {
  // trays_ has no lock, so creation and lookup belong on one thread. A failed creation stores
  // nothing, and its id can be tried again.
  if (trays_.count(options.id)) return fail("a tray icon with the id \"" + options.id + "\" already exists");
  auto tray = plugins_->create_tray(options);
  if (!tray) return tray.failure();
  trays_[options.id] = *tray;
  return *tray;
}

std::shared_ptr<TrayIcon> GtkApp::tray(const std::string& id) const {
  auto it = trays_.find(id);
  return it == trays_.end() ? nullptr : it->second;
}

void GtkApp::on_menu_event(MenuEventHandler handler) { menu_handlers_.push_back(std::move(handler)); }
void GtkApp::on_tray_event(TrayEventHandler handler) { tray_handlers_.push_back(std::move(handler)); }

void GtkApp::menu_event(const std::string& item_id) {
  // Iterates over a copy because a handler may register another one, which could reallocate the
  // list. The new handler is first called for the next event.
  for (auto& handler : std::vector<MenuEventHandler>(menu_handlers_)) handler(item_id);
}

void GtkApp::tray_event(TrayIcon& tray, const TrayEvent& event) {
  for (auto& handler : std::vector<TrayEventHandler>(tray_handlers_)) handler(tray, event);
}

void GtkApp::open_urls(const std::vector<std::string>& urls) { plugins_->open_urls(urls); }

Opener& GtkApp::opener() { return plugins_->opener(); }
Autostart& GtkApp::autostart() { return plugins_->autostart(); }
GlobalShortcuts& GtkApp::shortcuts() { return plugins_->shortcuts(); }
DeepLinks& GtkApp::deep_links() { return plugins_->deep_links(); }

}  // namespace tt::fw::gtk
