#include "src/db/entries.h"

#include "src/db/json_record.h"
#include "src/db/settings.h"

namespace tt::db {
namespace {

constexpr std::string_view kSelect =
    "SELECT id, server_id, user_id, project_id, activity_id, task_id, ticket_id, spent_on, "
    "seconds, notes, billable, started_at, ended_at, parallel, locked, dirty, conflict, "
    "updated_at, deleted, rev FROM entries ";

const std::vector<json::Field<Entry>>& entry_fields() {
  static const std::vector<json::Field<Entry>> fields = {
      json::required("id", &Entry::id),
      json::field("server_id", &Entry::server_id),
      json::field("user_id", &Entry::user_id),
      json::required("project_id", &Entry::project_id),
      json::field("activity_id", &Entry::activity_id),
      json::field("task_id", &Entry::task_id),
      json::field("ticket_id", &Entry::ticket_id),
      json::required("spent_on", &Entry::spent_on),
      json::field("seconds", &Entry::seconds),
      json::field("notes", &Entry::notes),
      json::field("billable", &Entry::billable),
      json::field("started_at", &Entry::started_at),
      json::field("ended_at", &Entry::ended_at),
      json::field("parallel", &Entry::parallel),
      json::field("locked", &Entry::locked),
      json::field("dirty", &Entry::dirty),
      json::field("conflict", &Entry::conflict),
      json::field("updated_at", &Entry::updated_at),
      json::field("deleted", &Entry::deleted),
      json::field("rev", &Entry::rev),
  };
  return fields;
}

// The 17 values a write takes from the entry, bound as ?1 to ?17.
void bind_written(Statement& statement, const Entry& e) {
  statement.bind_all(e.id, e.server_id, e.user_id, e.project_id, e.activity_id, e.task_id,
                     e.ticket_id, e.spent_on, e.seconds, e.notes, e.billable, e.started_at,
                     e.ended_at, e.parallel, e.locked, e.updated_at, e.deleted);
}

constexpr const char* kInsertColumns =
    "INSERT INTO entries (id, server_id, user_id, project_id, activity_id, task_id, ticket_id, "
    "spent_on, seconds, notes, billable, started_at, ended_at, parallel, locked, updated_at, "
    "deleted, dirty, conflict) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ";

const std::string kSave = std::string(kInsertColumns) +
                          "1, NULL) ON CONFLICT(id) DO UPDATE SET "
                          "project_id = excluded.project_id, activity_id = excluded.activity_id, "
                          "task_id = excluded.task_id, ticket_id = excluded.ticket_id, "
                          "spent_on = excluded.spent_on, seconds = excluded.seconds, "
                          "notes = excluded.notes, billable = excluded.billable, "
                          "started_at = excluded.started_at, ended_at = excluded.ended_at, "
                          "parallel = excluded.parallel, updated_at = excluded.updated_at, "
                          "deleted = excluded.deleted, dirty = 1, conflict = NULL, rev = rev + 1";

const std::string kApplyServer =
    std::string(kInsertColumns) +
    "0, NULL) ON CONFLICT(id) DO UPDATE SET "
    "server_id = excluded.server_id, project_id = excluded.project_id, "
    "activity_id = excluded.activity_id, task_id = excluded.task_id, "
    "ticket_id = excluded.ticket_id, spent_on = excluded.spent_on, seconds = excluded.seconds, "
    "notes = excluded.notes, billable = excluded.billable, started_at = excluded.started_at, "
    "ended_at = excluded.ended_at, parallel = excluded.parallel, locked = excluded.locked, "
    "updated_at = excluded.updated_at, deleted = excluded.deleted, dirty = 0, conflict = NULL";

Result<std::vector<Entry>> locked_query(Db& db, std::string_view condition, Parameter parameter = {}) {
  return db.with([&](Connection& c) { return query(c, condition, parameter); });
}

Result<std::optional<Entry>> first_of(Result<std::vector<Entry>> rows) {
  if (!rows) return rows.failure();
  if (rows->empty()) return std::optional<Entry>();
  return std::optional<Entry>(std::move(rows->front()));
}

}  // namespace

Result<Entry> entry_from_json(const nlohmann::json& input) {
  return json::read_record<Entry>(input, "Entry", entry_fields());
}

nlohmann::ordered_json to_json(const Entry& e) {
  auto optional = [](const auto& value) { return json::optional_value(value); };
  return nlohmann::ordered_json{
      {"id", e.id},
      {"server_id", optional(e.server_id)},
      {"user_id", e.user_id},
      {"project_id", e.project_id},
      {"activity_id", optional(e.activity_id)},
      {"task_id", optional(e.task_id)},
      {"ticket_id", optional(e.ticket_id)},
      {"spent_on", e.spent_on},
      {"seconds", e.seconds},
      {"notes", e.notes},
      {"billable", e.billable},
      {"started_at", optional(e.started_at)},
      {"ended_at", optional(e.ended_at)},
      {"parallel", e.parallel},
      {"locked", e.locked},
      {"dirty", e.dirty},
      {"conflict", optional(e.conflict)},
      {"updated_at", e.updated_at},
      {"deleted", e.deleted},
      {"rev", e.rev},
  };
}

nlohmann::ordered_json to_json(const std::vector<Entry>& entries) { return json::list_of(entries); }

Status fill(const Statement& row, Entry& e) {
  return row.columns(e.id, e.server_id, e.user_id, e.project_id, e.activity_id, e.task_id,
                     e.ticket_id, e.spent_on, e.seconds, e.notes, e.billable, e.started_at,
                     e.ended_at, e.parallel, e.locked, e.dirty, e.conflict, e.updated_at, e.deleted,
                     e.rev);
}

Result<Entry> read(const Statement& row) {
  Entry e;
  if (auto filled = fill(row, e); !filled) return filled.failure();
  return e;
}

Result<std::vector<Entry>> query(Connection& connection, std::string_view condition,
                                 Parameter parameter) {
  std::string sql(kSelect);
  sql += condition;
  auto statement = connection.prepare(sql);
  if (!statement) return statement.failure();
  if (const auto* number = std::get_if<std::int64_t>(&parameter)) statement->bind(1, *number);
  if (const auto* text = std::get_if<std::string_view>(&parameter)) statement->bind(1, *text);
  return statement->collect<Entry>(fill);
}

Status save(Connection& connection, const Entry& entry) {
  auto statement = connection.prepare(kSave);
  if (!statement) return statement.failure();
  bind_written(*statement, entry);
  return statement->run();
}

Result<std::optional<Entry>> running(Connection& connection) {
  return first_of(query(connection,
                        "WHERE started_at IS NOT NULL AND ended_at IS NULL AND deleted = 0 "
                        "AND parallel = 0 LIMIT 1"));
}

Status entry_save(Db& db, const Entry& entry) {
  return db.with([&](Connection& c) { return save(c, entry); });
}

Status entry_synced(Db& db, std::string_view id, std::string_view server_id,
                    std::int64_t updated_at, std::int64_t rev) {
  return db.with([&](Connection& c) {
    return c.run(
        "UPDATE entries SET server_id = ?2, "
        "dirty = CASE WHEN rev = ?4 THEN 0 ELSE dirty END, "
        "conflict = CASE WHEN rev = ?4 THEN NULL ELSE conflict END, "
        "updated_at = CASE WHEN rev = ?4 THEN ?3 ELSE updated_at END "
        "WHERE id = ?1",
        id, server_id, updated_at, rev);
  });
}

Status entry_conflict(Db& db, std::string_view id, std::string_view message) {
  return db.with([&](Connection& c) {
    return c.run("UPDATE entries SET dirty = 0, conflict = ?2 WHERE id = ?1", id, message);
  });
}

Result<bool> entry_apply_server(Db& db, const Entry& entry) {
  return db.with([&](Connection& c) -> Result<bool> {
    {
      auto read_dirty = c.prepare("SELECT dirty FROM entries WHERE id = ?1");
      if (!read_dirty) return read_dirty.failure();
      read_dirty->bind(1, entry.id);
      auto row = read_dirty->step();
      if (!row) return row.failure();
      if (*row) {
        auto dirty = read_dirty->integer(0);
        if (!dirty) return dirty.failure();
        if (*dirty == 1) return false;
      }
    }
    auto write = c.prepare(kApplyServer);
    if (!write) return write.failure();
    bind_written(*write, entry);
    if (auto written = write->run(); !written) return written.failure();
    return true;
  });
}

Result<std::vector<Entry>> entries_outbox(Db& db, std::int64_t limit) {
  return locked_query(db, "WHERE dirty = 1 ORDER BY id LIMIT ?1", limit);
}

Result<std::vector<Entry>> entries_for_day(Db& db, std::string_view day) {
  return locked_query(db, "WHERE spent_on = ?1 AND deleted = 0 ORDER BY id", day);
}

Result<std::vector<Entry>> entries_running(Db& db) {
  return locked_query(db,
                      "WHERE started_at IS NOT NULL AND ended_at IS NULL AND deleted = 0 "
                      "ORDER BY parallel, started_at, id");
}

Result<std::optional<Entry>> entry_running(Db& db) {
  return db.with([](Connection& c) { return running(c); });
}

Result<std::optional<Entry>> entry_last_ended(Db& db) {
  return first_of(
      locked_query(db, "WHERE ended_at IS NOT NULL AND deleted = 0 ORDER BY ended_at DESC LIMIT 1"));
}

Result<std::vector<Entry>> entries_conflicted(Db& db) {
  return locked_query(db, "WHERE conflict IS NOT NULL AND deleted = 0 ORDER BY id");
}

Result<std::optional<std::string>> sync_cursor(Db& db) {
  return db.with([](Connection& c) { return meta_get(c, settings::kCursor); });
}

Status set_sync_cursor(Db& db, std::string_view value) {
  return db.with([&](Connection& c) { return meta_set(c, settings::kCursor, value); });
}

}  // namespace tt::db
