#include "src/sleep/sleep.h"

#include <algorithm>

#include "core/clock.h"
#include "src/db/entries.h"
#include "src/db/settings.h"

namespace tt::sleep {

void stop_running_timer_if(fw::App& app, std::string_view setting_key) {
  auto db = app.state<db::Db>();
  if (!db) return;
  (void)db->with([&](db::Connection& connection) -> Status {
    auto setting = db::meta_get(connection, setting_key);
    if (!setting || !db::settings::is_on(*setting)) return {};
    auto running = db::running(connection);
    if (!running || !*running || !(*running)->started_at) return {};
    db::Entry entry = **running;
    std::int64_t stop = std::max(unix_now(), *entry.started_at);
    entry.ended_at = stop;
    entry.seconds = stop - *entry.started_at;
    return db::save(connection, entry);
  });
}

void watch(fw::App& app, const platform::Backends& backends) {
  backends.on_will_sleep([&app] { stop_running_timer_if(app, kStopOnSleep); });
}

}  // namespace tt::sleep
