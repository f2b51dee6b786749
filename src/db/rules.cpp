#include "src/db/rules.h"

#include "src/db/json_record.h"

namespace tt::db {
namespace {

Status fill_rule(const Statement& row, TrackerRule& r) {
  return row.columns(r.id, r.term, r.match_mode, r.project_id, r.activity_id, r.task_id, r.ticket_id,
                     r.description, r.when_running, r.auto_start, r.enabled, r.position);
}

Status fill_cache_row(const Statement& row, CacheRow& c) { return row.columns(c.id, c.label, c.sub); }

// Deletes the kind's rows and inserts the new ones; the caller holds the transaction.
Status replace_kind(Connection& c, std::string_view kind, const std::vector<CacheRow>& rows) {
  if (auto cleared = c.run("DELETE FROM cache WHERE kind = ?1", kind); !cleared) return cleared;
  for (const auto& row : rows) {
    auto inserted = c.run("INSERT INTO cache (kind, id, label, sub) VALUES (?1,?2,?3,?4)", kind,
                          row.id, row.label, row.sub);
    if (!inserted) return inserted;
  }
  return {};
}

}  // namespace

nlohmann::ordered_json to_json(const TrackerRule& r) {
  return nlohmann::ordered_json{{"id", r.id},
                                {"term", r.term},
                                {"match_mode", r.match_mode},
                                {"project_id", r.project_id},
                                {"activity_id", json::optional_value(r.activity_id)},
                                {"task_id", json::optional_value(r.task_id)},
                                {"ticket_id", json::optional_value(r.ticket_id)},
                                {"description", r.description},
                                {"when_running", r.when_running},
                                {"auto_start", r.auto_start},
                                {"enabled", r.enabled},
                                {"position", r.position}};
}

nlohmann::ordered_json to_json(const std::vector<TrackerRule>& rules) { return json::list_of(rules); }

nlohmann::ordered_json to_json(const CacheRow& row) {
  return nlohmann::ordered_json{{"id", row.id}, {"label", row.label}, {"sub", row.sub}};
}

nlohmann::ordered_json to_json(const std::vector<CacheRow>& rows) { return json::list_of(rows); }

Result<TrackerRule> tracker_rule_from_json(const nlohmann::json& input) {
  static const std::vector<json::Field<TrackerRule>> fields = {
      json::required("id", &TrackerRule::id),
      json::required("term", &TrackerRule::term),
      json::field("match_mode", &TrackerRule::match_mode),
      json::required("project_id", &TrackerRule::project_id),
      json::field("activity_id", &TrackerRule::activity_id),
      json::field("task_id", &TrackerRule::task_id),
      json::field("ticket_id", &TrackerRule::ticket_id),
      json::field("description", &TrackerRule::description),
      json::field("when_running", &TrackerRule::when_running),
      json::field("auto_start", &TrackerRule::auto_start),
      json::field("enabled", &TrackerRule::enabled),
      json::field("position", &TrackerRule::position),
  };
  return json::read_record<TrackerRule>(input, "TrackerRule", fields);
}

Result<CacheRow> cache_row_from_json(const nlohmann::json& input) {
  static const std::vector<json::Field<CacheRow>> fields = {
      json::required("id", &CacheRow::id),
      json::required("label", &CacheRow::label),
      json::field("sub", &CacheRow::sub),
  };
  return json::read_record<CacheRow>(input, "CacheRow", fields);
}

Result<std::vector<CacheRow>> cache_rows_from_json(const nlohmann::json& input) {
  if (!input.is_array()) return fail("invalid type: " + json::unexpected(input) + ", expected a sequence");
  std::vector<CacheRow> rows;
  rows.reserve(input.size());
  for (const auto& item : input) {
    auto row = cache_row_from_json(item);
    if (!row) return row.failure();
    rows.push_back(std::move(*row));
  }
  return rows;
}

Result<std::vector<TrackerRule>> tracker_rules(Db& db) {
  return db.with([](Connection& c) -> Result<std::vector<TrackerRule>> {
    auto statement = c.prepare(
        "SELECT id, term, match_mode, project_id, activity_id, task_id, ticket_id, description, "
        "when_running, auto_start, enabled, position FROM tracker_rules ORDER BY position, id");
    if (!statement) return statement.failure();
    return statement->collect<TrackerRule>(fill_rule);
  });
}

Status tracker_rule_save(Db& db, const TrackerRule& r) {
  return db.with([&](Connection& c) {
    return c.run(
        "INSERT INTO tracker_rules (id, term, match_mode, project_id, activity_id, task_id, "
        "ticket_id, description, when_running, auto_start, enabled, position) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12) ON CONFLICT(id) DO UPDATE SET "
        "term = excluded.term, match_mode = excluded.match_mode, project_id = excluded.project_id, "
        "activity_id = excluded.activity_id, task_id = excluded.task_id, "
        "ticket_id = excluded.ticket_id, description = excluded.description, "
        "when_running = excluded.when_running, auto_start = excluded.auto_start, "
        "enabled = excluded.enabled, position = excluded.position",
        r.id, r.term, r.match_mode, r.project_id, r.activity_id, r.task_id, r.ticket_id,
        r.description, r.when_running, r.auto_start, r.enabled, r.position);
  });
}

Status tracker_rule_delete(Db& db, std::string_view id) {
  return db.with([&](Connection& c) { return c.run("DELETE FROM tracker_rules WHERE id = ?1", id); });
}

Result<std::vector<CacheRow>> cache_get(Db& db, std::string_view kind) {
  return db.with([&](Connection& c) -> Result<std::vector<CacheRow>> {
    auto statement = c.prepare("SELECT id, label, sub FROM cache WHERE kind = ?1 ORDER BY label");
    if (!statement) return statement.failure();
    return statement->bind(1, kind).collect<CacheRow>(fill_cache_row);
  });
}

Status cache_put(Db& db, std::string_view kind, const std::vector<CacheRow>& rows) {
  return db.with([&](Connection& c) {
    return c.transaction("BEGIN", [&] { return replace_kind(c, kind, rows); });
  });
}

}  // namespace tt::db
