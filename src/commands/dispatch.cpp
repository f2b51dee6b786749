#include "src/commands/dispatch.h"

#include "src/bridge/browser_list.h"
#include "src/bridge/manifests.h"
#include "src/bridge/tab_records.h"
#include "src/auth/sign_in.h"
#include "src/db/activity.h"
#include "src/db/entries.h"
#include "src/db/rules.h"
#include "src/db/shots.h"
#include "src/notify/notify.h"
#include "src/commands/entry_form_commands.h"
#include "src/shell/popover_placement.h"
#include "src/commands/sensing_commands.h"
#include "src/shell/session_windows.h"
#include "src/shell/settings_goto.h"
#include "src/shell/session_state.h"
#include "src/commands/settings_commands.h"
#include "src/shell/state.h"
#include "src/commands/window_commands.h"
#include "src/watch/block.h"
#include "src/watch/probes.h"

namespace tt::commands {

using namespace tt::shell;
namespace {

using namespace arg;

const AppHandle kApp;
const State<db::Db> kStore{"db"};
const State<platform::Backends> kPlatform{"platform"};
const State<PendingGoto> kSlot{"slot"};
const Record<db::Entry, db::entry_from_json> kEntry{"entry"};

// The popover only for someone signed in and onboarded.
void show_timer_window(fw::App& app) {
  if (signed_in(app) && onboarding_is_done(app)) show_timer(app);
}

Status open_install_page(fw::App& app, const std::string& id) {
  return bridge::bridge_open_install(id, [&app](const std::string& url) { return app.opener().open_url(url); });
}

// A command whose subsystem is not part of this build yet: its arguments are read, then refused.
template <typename... Readers>
Result<Answer> not_connected(const CallContext& call, const Readers&... readers) {
  return run(
      call,
      [&](auto&&...) -> Status { return fail(std::string(command_name(call.command)) + " is not connected yet."); },
      readers...);
}

void answer(const fw::Resolver& resolver, const Result<Answer>& result) {
  if (result)
    resolver.resolve(*result);
  else
    resolver.reject(result.error());
}

// Hands a sign-in body's answer to `done` as the call's answer.
template <typename T>
std::function<void(Result<T>)> answering(std::function<void(Result<Answer>)> done) {
  return [done = std::move(done)](Result<T> result) { done(answer_of(std::move(result))); };
}

void run_sign_in(const CallContext& call, const fw::Resolver& resolver) {
  auto done = [resolver](Result<Answer> result) { answer(resolver, result); };
  switch (call.command) {
    case Command::oauth_login:
      return run_later(
          call, done,
          [](fw::App& app, std::string origin, std::string client_id, auto done) {
            auth::oauth_login(app, std::move(origin), std::move(client_id), answering<auth::Session>(done));
          },
          kApp, Text{"origin"}, Text{"clientId"});
    case Command::oauth_refresh:
      return run_later(
          call, done,
          [](fw::App& app, std::string origin, std::string client_id, auto done) {
            auth::oauth_refresh(app, std::move(origin), std::move(client_id), answering<auth::Session>(done));
          },
          kApp, Text{"origin"}, Text{"clientId"});
    case Command::oauth_userinfo:
      return run_later(
          call, done,
          [](fw::App& app, std::string origin, std::string token, auto done) {
            auth::oauth_userinfo(app, std::move(origin), std::move(token), answering<auth::UserInfo>(done));
          },
          kApp, Text{"origin"}, Text{"accessToken"});
    default:
      return run_later(
          call, done,
          [](fw::App& app, std::string origin, std::string client_id, auto done) {
            auth::oauth_sign_out(app, std::move(origin), std::move(client_id), [done] { done(Answer(nullptr)); });
          },
          kApp, Text{"origin"}, Text{"clientId"});
  }
}

// The screenshot index of a time range, under the store lock taken here.
Result<std::vector<db::ShotRow>> shots_for_range(db::Db& db, std::int64_t from, std::int64_t to) {
  return db.with([&](db::Connection& connection) { return db::shots_range(connection, from, to); });
}

}  // namespace

Result<Answer> run_command(const CallContext& c) {
  switch (c.command) {
    // windows, application and tray
    case Command::tray_text: return run(c, tray_text, kApp, OptText{"text"}, OptFlag{"running"});
    case Command::toggle_window: return run(c, toggle, kApp);
    case Command::show_timer_window: return run(c, show_timer_window, kApp);
    case Command::hide_window: return run(c, hide_window, kApp);
    case Command::open_settings: return run(c, show_settings, kApp);
    case Command::update_mode: return run(c, [] { return update_mode(); });
    case Command::restart_app: return not_connected(c, kApp);  // answered by dispatch_command
    case Command::open_get_started: return run(c, open_get_started, kApp);
    case Command::open_welcome: return run(c, open_welcome, kApp);
    case Command::set_dock_icon: return run(c, set_dock_icon, kApp, kStore, Flag{"visible"});
    case Command::open_update: return run(c, open_update, kApp);
    case Command::update_installed: return run(c, update_installed, kApp);
    case Command::write_week_summary: return run(c, write_week_summary, kApp, Text{"html"});
    case Command::window_detached: return run(c, window_detached, kApp);
    // entry form and deep-link hand-over
    case Command::show_entry_form: return run(c, show_entry_form, kApp, Text{"payload"});
    case Command::hide_entry_form: return run(c, hide_entry_form, kApp);
    case Command::entry_form_payload: return run(c, entry_form_payload, kApp);
    case Command::take_entry_link: return run(c, take_entry_link, kApp);
    case Command::set_form_open: return run(c, set_form_open, kApp, Flag{"open"});
    case Command::form_gutter: return run(c, form_gutter);
    // settings and shortcuts
    case Command::setting_get: return run(c, setting_get, kStore, Text{"key"});
    case Command::setting_set: return run(c, setting_set, kApp, kStore, Text{"key"}, Text{"value"});
    case Command::set_hotkey: return run(c, set_hotkey, kApp, kStore, Text{"accelerator"});
    case Command::set_show_hotkey: return run(c, set_show_hotkey, kApp, kStore, Text{"accelerator"});
    // notification bubbles
    case Command::notify: return run(c, notify::notify, kApp, Record<Bubble, read_bubble>{"bubble"});
    case Command::notifications: return run(c, notify::notifications, kApp);
    case Command::notify_resize: return run(c, notify::notify_resize, kApp, Number{"height"});
    case Command::notify_dismiss: return run(c, notify::notify_dismiss, kApp, Text{"id"});
    case Command::notify_action: return run(c, notify::notify_action, kApp, Text{"id"}, Text{"action"});
    case Command::take_settings_goto: return run(c, take_settings_goto, kSlot);
    // time entries and synchronisation bookkeeping
    case Command::entry_save: return run(c, db::entry_save, kStore, kEntry);
    case Command::entry_apply_server: return run(c, db::entry_apply_server, kStore, kEntry);
    case Command::entry_synced:
      return run(c, db::entry_synced, kStore, Text{"id"}, Text{"serverId"}, Integer{"updatedAt"}, Integer{"rev"});
    case Command::entry_conflict: return run(c, db::entry_conflict, kStore, Text{"id"}, Text{"message"});
    case Command::entries_conflicted: return run(c, db::entries_conflicted, kStore);
    case Command::entries_outbox: return run(c, db::entries_outbox, kStore, Integer{"limit"});
    case Command::entries_running: return run(c, db::entries_running, kStore);
    case Command::entry_running: return run(c, db::entry_running, kStore);
    case Command::entries_for_day: return run(c, db::entries_for_day, kStore, Text{"spentOn"});
    case Command::entry_last_ended: return run(c, db::entry_last_ended, kStore);
    case Command::sync_cursor: return run(c, db::sync_cursor, kStore);
    case Command::set_sync_cursor: return run(c, db::set_sync_cursor, kStore, Text{"value"});
    // tracking rules and the picker cache
    case Command::tracker_rule_save: return run(c, db::tracker_rule_save, kStore, Record<db::TrackerRule, db::tracker_rule_from_json>{"rule"});
    case Command::tracker_rules: return run(c, db::tracker_rules, kStore);
    case Command::tracker_rule_delete: return run(c, db::tracker_rule_delete, kStore, Text{"id"});
    case Command::cache_get: return run(c, db::cache_get, kStore, Text{"kind"});
    case Command::cache_put:
      return run(c, db::cache_put, kStore, Text{"kind"}, Record<std::vector<db::CacheRow>, db::cache_rows_from_json>{"rows"});
    // activity records, block list and learned picks
    case Command::activity_for_range: return run(c, db::activity_for_range, kStore, Integer{"from"}, Integer{"to"});
    case Command::activity_app_list: return run(c, db::activity_app_list, kStore);
    case Command::activity_block_app:
      return run(c, activity_block_app, kApp, kStore, Text{"appKey"}, Text{"app"}, Flag{"blocked"});
    case Command::activity_clear_all: return run(c, db::activity_clear_all, kStore);
    case Command::activity_learn_put: return run(c, db::activity_learn_put, kStore, Record<db::LearnedPick, db::learned_pick_from_json>{"pick"});
    case Command::activity_learned: return run(c, db::activity_learned, kStore, Text{"appKey"});
    // screenshots
    case Command::shots_for_range: return run(c, shots_for_range, kStore, Integer{"from"}, Integer{"to"});
    case Command::shots_clear_all: return run(c, shots_clear_all, kApp, kStore);
    case Command::shot_dir: return run(c, shot_dir, kApp);
    // platform probes and permission requests
    case Command::idle_seconds: return run(c, [](platform::Backends& b) { return Answer(watch::idle_seconds(b)); }, kPlatform);
    case Command::shot_permission: return run(c, [] { return true; });  // X11 grants screen capture
    case Command::shot_support: return run(c, [] { return true; });
    case Command::shot_request_permission: return run(c, [] {});
    case Command::shot_open_permission_settings: return run(c, [] {});
    case Command::activity_permission: return run(c, [](platform::Backends& b) { return watch::permission_json(watch::trusted(b)); }, kPlatform);
    case Command::activity_support: return run(c, watch::support, kPlatform);
    case Command::activity_setup: return run(c, [] {});
    case Command::activity_run_setup: return run(c, [] {});
    case Command::activity_request_permission: return run(c, watch::request_permission, kPlatform);
    case Command::activity_open_permission_settings: return run(c, watch::open_permission_settings, kPlatform);
    case Command::activity_open_apps: return run(c, watch::open_apps, kPlatform);
    case Command::activity_current: return run(c, watch::activity_current, kApp);
    // browser bridge
    case Command::bridge_browsers: return run(c, bridge::bridge_browsers);
    case Command::bridge_connect: return run(c, [](const std::string& id) { return bridge::bridge_connect(id); }, Text{"browser"});
    case Command::bridge_disconnect: return run(c, bridge::bridge_disconnect, Text{"browser"});
    case Command::bridge_open_install: return run(c, open_install_page, kApp, Text{"browser"});
    case Command::bridge_last_tab: return run(c, bridge::bridge_last_tab, kStore);
    case Command::bridge_open_tabs: return run(c, bridge::bridge_open_tabs, kStore);
    // account sign-in
    case Command::oauth_has_session: return run(c, [](fw::App& app) { return signed_in(app); }, kApp);
    case Command::oauth_login:
    case Command::oauth_refresh:
    case Command::oauth_userinfo:
    case Command::oauth_sign_out: break;  // answered from their own tasks
  }
  return fail(std::string(command_name(c.command)) + " answers from a task of its own.");
}

bool dispatch_command(fw::App& app, fw::Invoke& call) {
  const auto command = match_command(call.command);
  if (!command) return false;
  const CallContext context{app, *command, call.args};
  if (*command == Command::restart_app) {
    app.restart();
    return true;
  }
  if (is_async(*command)) {
    run_sign_in(context, call.resolver);
    return true;
  }
  answer(call.resolver, run_command(context));
  return true;
}

}  // namespace tt::commands
