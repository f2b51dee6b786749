#include "src/commands/sensing_commands.h"

#include "core/clock.h"
#include "src/bridge/tab_records.h"
#include "src/db/activity.h"
#include "src/shot/shot.h"

namespace tt::commands {

Status shots_clear_all(fw::App& app, db::Db& db) { return shot::clear_all(app, db, unix_now()); }

Result<std::string> shot_dir(fw::App& app) {
  auto folder = shot::shots_dir(app);
  if (!folder) return folder.failure();
  return folder->string();
}

Status activity_block_app(fw::App& app, db::Db& db, const std::string& app_key, const std::string& name,
                          bool blocked) {
  return db::activity_block_app(db, app_key, name, blocked,
                                [&app](const std::vector<std::string>& paths) { shot::remove_files(app, paths); });
}

}  // namespace tt::commands
