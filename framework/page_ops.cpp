#include "framework/page_ops.h"

#include <map>

namespace tt::fw {

namespace {

Result<std::string> text_arg(const Json& args, const char* key) {
  auto it = args.find(key);
  if (it == args.end() || !it->is_string()) return fail(std::string("The argument ") + key + " must be a text.");
  return it->get<std::string>();
}

template <typename T>
void answer(const Resolver& resolver, const Result<T>& result) {
  if (result) resolver.resolve(Json(*result));
  else resolver.reject(result.error());
}

void answer(const Resolver& resolver, const Status& status) {
  if (status) resolver.resolve(nullptr);
  else resolver.reject(status.error());
}

using Operation = std::function<void(App&, Invoke&, const PageHooks&)>;

// Runs `query` on the calling window, or rejects when it no longer exists.
template <typename F>
void on_window(App& app, Invoke& call, F query) {
  auto window = app.window(call.window);
  if (!window) return call.resolver.reject("The window " + call.window + " does not exist.");
  answer(call.resolver, query(*window));
}

void updater_operation(App& app, Invoke& call, const std::string& operation) {
  auto updater = app.updater();
  if (!updater) return call.resolver.reject("The updater is not available.");
  updater->handle(operation, call.args, call.resolver);
}

// Errors the page's forwarding script reports; without a crash reporter they are dropped.
void crash_operation(App& app, Invoke& call, void (CrashReporter::*forward)(const Json&), const char* key) {
  if (auto reporter = app.crash_reporter()) (reporter.get()->*forward)(call.args.value(key, Json()));
  call.resolver.resolve(nullptr);
}

const std::map<std::string, Operation>& operations() {
  static const std::map<std::string, Operation> table = {
      {"event.listen",
       [](App&, Invoke& call, const PageHooks& hooks) {
         auto event = text_arg(call.args, "event");
         if (!event) return call.resolver.reject(event.error());
         call.resolver.resolve(hooks.listen(*event));
       }},
      {"event.unlisten",
       [](App&, Invoke& call, const PageHooks& hooks) {
         auto id = call.args.find("id");
         if (id == call.args.end() || !id->is_number_integer() || id->get<std::int64_t>() < 0)
           return call.resolver.reject("The argument id must be a listener id.");
         hooks.unlisten(id->get<std::uint64_t>());
         call.resolver.resolve(nullptr);
       }},
      {"event.emit",
       [](App& app, Invoke& call, const PageHooks&) {
         auto event = text_arg(call.args, "event");
         if (!event) return call.resolver.reject(event.error());
         answer(call.resolver, app.emit(*event, call.args.value("payload", Json())));
       }},
      {"event.emit_to",
       [](App& app, Invoke& call, const PageHooks&) {
         auto target = text_arg(call.args, "target");
         auto event = text_arg(call.args, "event");
         if (!target) return call.resolver.reject(target.error());
         if (!event) return call.resolver.reject(event.error());
         answer(call.resolver, app.emit_to(*target, *event, call.args.value("payload", Json())));
       }},
      {"window.close",
       [](App&, Invoke& call, const PageHooks& hooks) {
         hooks.request_close();
         call.resolver.resolve(nullptr);
       }},
      {"window.is_focused",
       [](App& app, Invoke& call, const PageHooks&) { on_window(app, call, [](Window& w) { return w.is_focused(); }); }},
      {"window.is_visible",
       [](App& app, Invoke& call, const PageHooks&) { on_window(app, call, [](Window& w) { return w.is_visible(); }); }},
      {"window.start_dragging",
       [](App& app, Invoke& call, const PageHooks&) { on_window(app, call, [](Window& w) { return w.start_dragging(); }); }},
      {"window.set_title",
       [](App& app, Invoke& call, const PageHooks&) {
         auto title = text_arg(call.args, "title");
         if (!title) return call.resolver.reject(title.error());
         on_window(app, call, [&](Window& w) { return w.set_title(*title); });
       }},
      {"app.name", [](App& app, Invoke& call, const PageHooks&) { call.resolver.resolve(app.info().name); }},
      {"app.version", [](App& app, Invoke& call, const PageHooks&) { call.resolver.resolve(app.info().version); }},
      {"app.identifier",
       [](App& app, Invoke& call, const PageHooks&) { call.resolver.resolve(app.info().identifier); }},
      {"opener.open_url",
       [](App& app, Invoke& call, const PageHooks&) {
         auto url = text_arg(call.args, "url");
         if (!url) return call.resolver.reject(url.error());
         if (!page_may_open(*url)) return call.resolver.reject("Not allowed to open the URL " + *url + ".");
         answer(call.resolver, app.opener().open_url(*url));
       }},
      {"autostart.is_enabled",
       [](App& app, Invoke& call, const PageHooks&) { answer(call.resolver, app.autostart().is_enabled()); }},
      {"autostart.enable",
       [](App& app, Invoke& call, const PageHooks&) { answer(call.resolver, app.autostart().enable()); }},
      {"autostart.disable",
       [](App& app, Invoke& call, const PageHooks&) { answer(call.resolver, app.autostart().disable()); }},
      {"crash.envelope",
       [](App& app, Invoke& call, const PageHooks&) {
         crash_operation(app, call, &CrashReporter::forward_envelope, "envelope");
       }},
      {"crash.breadcrumb",
       [](App& app, Invoke& call, const PageHooks&) {
         crash_operation(app, call, &CrashReporter::add_breadcrumb, "breadcrumb");
       }},
      {"updater.check", [](App& app, Invoke& call, const PageHooks&) { updater_operation(app, call, "check"); }},
      {"updater.download", [](App& app, Invoke& call, const PageHooks&) { updater_operation(app, call, "download"); }},
      {"updater.install", [](App& app, Invoke& call, const PageHooks&) { updater_operation(app, call, "install"); }},
      {"updater.download_and_install",
       [](App& app, Invoke& call, const PageHooks&) { updater_operation(app, call, "download_and_install"); }},
  };
  return table;
}

}  // namespace

bool handle_page_operation(App& app, const Capability& capability, Invoke& call, const PageHooks& hooks) {
  const std::string prefix = kPageOperationPrefix;
  if (call.command.rfind(prefix, 0) != 0) return false;
  const std::string name = call.command.substr(prefix.size());
  if (auto allowed = check_capability(capability, call.window, name); !allowed) {
    call.resolver.reject(allowed.error());
    return true;
  }
  auto operation = operations().find(name);
  if (operation == operations().end()) {
    call.resolver.reject("The framework operation " + name + " is not available.");
    return true;
  }
  operation->second(app, call, hooks);
  return true;
}

}  // namespace tt::fw
