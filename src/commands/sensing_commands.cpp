#include "src/commands/sensing_commands.h"

#include <filesystem>
#include <limits>
#include <system_error>

#include "src/db/activity.h"
#include "src/db/shots.h"
#include "src/shot/shot.h"

namespace tt::commands {


Status shots_clear_all(fw::App& app, db::Db& db) {
  auto taken = db.with([](db::Connection& connection) {
    return db::shots_take_before(connection, std::numeric_limits<std::int64_t>::max());
  });
  if (!taken) return taken.failure();
  auto folder = shot::shots_dir(app);
  if (!folder) return folder.failure();
  std::error_code error;
  std::filesystem::directory_iterator entries(*folder, error);
  if (error) return {};
  for (const auto& entry : entries) {
    const auto name = entry.path().filename().string();
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || name.substr(dot + 1) != "jpg") continue;
    std::error_code ignored;
    std::filesystem::remove(entry.path(), ignored);
  }
  return {};
}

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
