#pragma once
// Activity blocks (one row per stretch with one application, title or page in front), the block
// list of applications never recorded, and the learned picks per application. Local only.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "src/db/store.h"

namespace tt::db {

// The system's login window: always treated as blocked.
inline constexpr const char* kLoginWindowKey = "com.apple.loginwindow";

struct ActivityRow {
  std::int64_t id = 0;
  std::string app_key;
  std::string app;
  std::string title;
  std::string url;
  std::int64_t keys = 0;
  std::int64_t clicks = 0;
  std::int64_t started_at = 0;
  std::int64_t ended_at = 0;

  bool operator==(const ActivityRow&) const = default;
};

struct AppRow {
  std::string app_key;
  std::string app;
  std::int64_t seconds = 0;
  bool blocked = false;

  bool operator==(const AppRow&) const = default;
};

struct LearnedPick {
  std::string app_key;
  std::string project_id;
  std::optional<std::string> activity_id;
  std::optional<std::string> task_id;
  std::optional<std::string> ticket_id;
  std::int64_t updated_at = 0;

  bool operator==(const LearnedPick&) const = default;
};

nlohmann::ordered_json to_json(const ActivityRow& row);
nlohmann::ordered_json to_json(const std::vector<ActivityRow>& rows);
nlohmann::ordered_json to_json(const AppRow& row);
nlohmann::ordered_json to_json(const std::vector<AppRow>& rows);
nlohmann::ordered_json to_json(const LearnedPick& pick);
// "app_key" and "project_id" required; an array of two to six values in field order.
Result<LearnedPick> learned_pick_from_json(const nlohmann::json& input);

// Connection-level operations for the activity sampler; the caller holds the Db lock.

// Inserts a new block (its id is ignored) and answers the new row's id.
Result<std::int64_t> activity_open(Connection& connection, const ActivityRow& row);
// Sets ended_at, title, url, keys and clicks of the block `row.id`; no such row changes nothing.
Status activity_extend(Connection& connection, const ActivityRow& row);
// Deletes every block that ended before the cutoff.
Status activity_purge(Connection& connection, std::int64_t cutoff);
// Every blocked app key, the login window's always among them.
Result<std::set<std::string>> blocked_keys(Connection& connection);

// Command bodies: each locks the Db for its operation.

// Blocks overlapping [from, to), by start.
Result<std::vector<ActivityRow>> activity_for_range(Db& db, std::int64_t from, std::int64_t to);
// Every application with blocks or on the block list, most recorded time first.
Result<std::vector<AppRow>> activity_app_list(Db& db);
// Deletes screenshot files (paths relative to the screenshots folder); called without the lock.
using RemoveShotFiles = std::function<void(const std::vector<std::string>& paths)>;
// Blocking adds the key to the block list and removes its blocks, screenshot rows and learned
// pick in one transaction, then hands the screenshot paths to `remove_files` once the lock is
// released; on failure nothing is changed and no file deleted. Unblocking removes only the
// block-list row.
Status activity_block_app(Db& db, std::string_view app_key, std::string_view app, bool blocked,
                          const RemoveShotFiles& remove_files);
// Deletes every block; screenshots, the block list and learned picks stay.
Status activity_clear_all(Db& db);
Result<std::optional<LearnedPick>> activity_learned(Db& db, std::string_view app_key);
Status activity_learn_put(Db& db, const LearnedPick& pick);

}  // namespace tt::db
