#include "src/shell/tray/tray_items.h"

#include "src/db/settings.h"
#include "src/db/store.h"
#include "src/shell/session_windows.h"
#include "src/shell/session_state.h"

namespace tt::shell {
namespace {

bool tracker_enabled(fw::App& app) {
  auto db = app.state<db::Db>();
  if (!db) return false;
  auto value = db->with(
      [](db::Connection& connection) { return db::meta_get(connection, db::settings::kTrackerEnabled); });
  return value.ok() && db::settings::is_on(*value);
}

void enable(const std::shared_ptr<fw::MenuItem>& item, bool enabled) {
  if (item) (void)item->set_enabled(enabled);
}

}  // namespace

void sync_tray_items(fw::App& app) {
  const bool ready = signed_in(app) && onboarding_is_done(app);
  const bool tracker = ready && tracker_enabled(app);
  auto items = app.state<TrayItems>();
  if (!items) return;
  enable(items->detach, ready);
  enable(items->refresh, ready);
  enable(items->add_rule, tracker);
}

}  // namespace tt::shell
