// The key/value table: settings, the pull position, the foreground application, browser tabs.

#include "src/db/store.h"

namespace tt::db {

Result<std::optional<std::string>> meta_get(Connection& connection, std::string_view key) {
  auto statement = connection.prepare("SELECT value FROM meta WHERE key = ?1");
  if (!statement) return statement.failure();
  statement->bind(1, key);
  auto row = statement->step();
  if (!row) return row.failure();
  if (!*row) return std::optional<std::string>();
  auto value = statement->text(0);
  if (!value) return value.failure();
  return std::optional<std::string>(std::move(*value));
}

Status meta_set(Connection& connection, std::string_view key, std::string_view value) {
  return connection.run(
      "INSERT INTO meta (key, value) VALUES (?1, ?2) "
      "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
      key, value);
}

}  // namespace tt::db
