#include "src/db/shots.h"

#include "src/db/json_record.h"

namespace tt::db {
namespace {

Status fill_shot(const Statement& row, ShotRow& shot) {
  return row.columns(shot.id, shot.taken_at, shot.path, shot.app_key, shot.app);
}

Status fill_path(const Statement& row, std::string& path) { return row.columns(path); }

// Reads the paths of the rows `where` selects, then deletes those rows.
template <typename Parameter>
Result<std::vector<std::string>> take_paths(Connection& connection, std::string_view where,
                                            const Parameter& parameter) {
  auto select = connection.prepare(std::string("SELECT path FROM screenshots ") + std::string(where));
  if (!select) return select.failure();
  auto paths = select->bind(1, parameter).template collect<std::string>(fill_path);
  if (!paths) return paths;
  auto remove = connection.prepare(std::string("DELETE FROM screenshots ") + std::string(where));
  if (!remove) return remove.failure();
  if (auto removed = remove->bind(1, parameter).run(); !removed) return removed.failure();
  return paths;
}

}  // namespace

nlohmann::ordered_json to_json(const ShotRow& row) {
  return nlohmann::ordered_json{{"id", row.id},
                                {"taken_at", row.taken_at},
                                {"path", row.path},
                                {"app_key", row.app_key},
                                {"app", row.app}};
}

nlohmann::ordered_json to_json(const std::vector<ShotRow>& rows) { return json::list_of(rows); }

Status shot_insert(Connection& connection, const ShotRow& row) {
  return connection.run("INSERT INTO screenshots (taken_at, path, app_key, app) VALUES (?1, ?2, ?3, ?4)",
                        row.taken_at, row.path, row.app_key, row.app);
}

Result<std::vector<ShotRow>> shots_range(Connection& connection, std::int64_t from, std::int64_t to) {
  auto statement = connection.prepare(
      "SELECT id, taken_at, path, app_key, app FROM screenshots "
      "WHERE taken_at >= ?1 AND taken_at < ?2 ORDER BY taken_at");
  if (!statement) return statement.failure();
  return statement->bind_all(from, to).collect<ShotRow>(fill_shot);
}

Result<std::vector<std::string>> shots_take_before(Connection& connection, std::int64_t cutoff) {
  return take_paths(connection, "WHERE taken_at < ?1", cutoff);
}

Result<std::vector<std::string>> shot_paths(Connection& connection) {
  auto select = connection.prepare("SELECT path FROM screenshots");
  if (!select) return select.failure();
  return select->collect<std::string>(fill_path);
}

Result<std::vector<std::string>> shots_take_of_app(Connection& connection, std::string_view app_key) {
  return take_paths(connection, "WHERE app_key = ?1", app_key);
}

}  // namespace tt::db
