#pragma once
// The screenshot index: the image files live in the "shots" folder; rows hold their relative paths.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "src/db/store.h"

namespace tt::db {

struct ShotRow {
  std::int64_t id = 0;
  std::int64_t taken_at = 0;
  std::string path;
  std::string app_key;
  std::string app;

  bool operator==(const ShotRow&) const = default;
};

nlohmann::ordered_json to_json(const ShotRow& row);
nlohmann::ordered_json to_json(const std::vector<ShotRow>& rows);

// Connection-level operations; the caller holds the Db lock and deletes files only after
// releasing it.

// Adds one row; the row's id is ignored.
Status shot_insert(Connection& connection, const ShotRow& row);
// Rows taken in [from, to), oldest first.
Result<std::vector<ShotRow>> shots_range(Connection& connection, std::int64_t from, std::int64_t to);
// Deletes the rows taken before the cutoff and answers their paths; a failed delete answers its
// text and no paths, so no file of a kept row is deleted.
Result<std::vector<std::string>> shots_take_before(Connection& connection, std::int64_t cutoff);
// The paths of every row.
Result<std::vector<std::string>> shot_paths(Connection& connection);
// The same for every row of one application.
Result<std::vector<std::string>> shots_take_of_app(Connection& connection, std::string_view app_key);

}  // namespace tt::db
