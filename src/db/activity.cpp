#include "src/db/activity.h"

#include "src/db/json_record.h"
#include "src/db/shots.h"

namespace tt::db {
namespace {

Status fill_activity(const Statement& row, ActivityRow& a) {
  return row.columns(a.id, a.app_key, a.app, a.title, a.url, a.keys, a.clicks, a.started_at, a.ended_at);
}

Status fill_app(const Statement& row, AppRow& app) {
  return row.columns(app.app_key, app.app, app.seconds, app.blocked);
}

Status fill_pick(const Statement& row, LearnedPick& p) {
  return row.columns(p.app_key, p.project_id, p.activity_id, p.task_id, p.ticket_id, p.updated_at);
}

Status fill_key(const Statement& row, std::string& key) { return row.columns(key); }

}  // namespace

nlohmann::ordered_json to_json(const ActivityRow& a) {
  return nlohmann::ordered_json{{"id", a.id},         {"app_key", a.app_key},       {"app", a.app},
                                {"title", a.title},   {"url", a.url},               {"keys", a.keys},
                                {"clicks", a.clicks}, {"started_at", a.started_at}, {"ended_at", a.ended_at}};
}

nlohmann::ordered_json to_json(const std::vector<ActivityRow>& rows) { return json::list_of(rows); }

nlohmann::ordered_json to_json(const AppRow& row) {
  return nlohmann::ordered_json{
      {"app_key", row.app_key}, {"app", row.app}, {"seconds", row.seconds}, {"blocked", row.blocked}};
}

nlohmann::ordered_json to_json(const std::vector<AppRow>& rows) { return json::list_of(rows); }

nlohmann::ordered_json to_json(const LearnedPick& p) {
  return nlohmann::ordered_json{{"app_key", p.app_key},
                                {"project_id", p.project_id},
                                {"activity_id", json::optional_value(p.activity_id)},
                                {"task_id", json::optional_value(p.task_id)},
                                {"ticket_id", json::optional_value(p.ticket_id)},
                                {"updated_at", p.updated_at}};
}

Result<LearnedPick> learned_pick_from_json(const nlohmann::json& input) {
  static const std::vector<json::Field<LearnedPick>> fields = {
      json::required("app_key", &LearnedPick::app_key),
      json::required("project_id", &LearnedPick::project_id),
      json::field("activity_id", &LearnedPick::activity_id),
      json::field("task_id", &LearnedPick::task_id),
      json::field("ticket_id", &LearnedPick::ticket_id),
      json::field("updated_at", &LearnedPick::updated_at),
  };
  return json::read_record<LearnedPick>(input, "LearnedPick", fields);
}

Result<std::int64_t> activity_open(Connection& connection, const ActivityRow& a) {
  auto inserted = connection.run(
                      "INSERT INTO activity (app_key, app, title, url, keys, clicks, started_at, ended_at) "
                      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                      a.app_key, a.app, a.title, a.url, a.keys, a.clicks, a.started_at, a.ended_at);
  if (!inserted) return inserted.failure();
  return connection.last_insert_rowid();
}

Status activity_extend(Connection& connection, const ActivityRow& a) {
  return connection.run(
             "UPDATE activity SET ended_at = ?2, title = ?3, url = ?4, keys = ?5, clicks = ?6 "
             "WHERE id = ?1",
             a.id, a.ended_at, a.title, a.url, a.keys, a.clicks);
}

Status activity_purge(Connection& connection, std::int64_t cutoff) {
  return connection.run( "DELETE FROM activity WHERE ended_at < ?1", cutoff);
}

Result<std::set<std::string>> blocked_keys(Connection& connection) {
  auto statement = connection.prepare("SELECT app_key FROM activity_blocked");
  if (!statement) return statement.failure();
  auto keys = statement->collect<std::string>(fill_key);
  if (!keys) return keys.failure();
  std::set<std::string> blocked(keys->begin(), keys->end());
  blocked.insert(kLoginWindowKey);
  return blocked;
}

Result<std::vector<ActivityRow>> activity_for_range(Db& db, std::int64_t from, std::int64_t to) {
  return db.with([&](Connection& c) -> Result<std::vector<ActivityRow>> {
    auto statement = c.prepare(
        "SELECT id, app_key, app, title, url, keys, clicks, started_at, ended_at FROM activity "
        "WHERE ended_at > ?1 AND started_at < ?2 "
        // No block is longer than the longest one, so a block ending after ?1 started after ?1
        // minus that length: a lower bound for the scan of idx_activity_span.
        "AND started_at > ?1 - (SELECT COALESCE(MAX(ended_at - started_at), 0) FROM activity) "
        "ORDER BY started_at");
    if (!statement) return statement.failure();
    return statement->bind_all(from, to).collect<ActivityRow>(fill_activity);
  });
}

Result<std::vector<AppRow>> activity_app_list(Db& db) {
  return db.with([](Connection& c) -> Result<std::vector<AppRow>> {
    auto statement = c.prepare(
        "SELECT app_key, COALESCE(MAX(app), '') AS label, SUM(spent) AS total, MAX(listed) "
        "FROM (SELECT app_key, app, ended_at - started_at AS spent, 0 AS listed FROM activity "
        "      UNION ALL SELECT app_key, app, 0, 1 FROM activity_blocked) "
        "GROUP BY app_key ORDER BY total DESC, label COLLATE NOCASE");
    if (!statement) return statement.failure();
    return statement->collect<AppRow>(fill_app);
  });
}

Status activity_block_app(Db& db, std::string_view app_key, std::string_view app, bool blocked,
                          const RemoveShotFiles& remove_files) {
  std::vector<std::string> paths;
  Status done = db.with([&](Connection& c) {
    if (!blocked) return c.run("DELETE FROM activity_blocked WHERE app_key = ?1", app_key);
    // One transaction: a failure part-way must not drop screenshot rows whose files then stay.
    return c.transaction("BEGIN", [&]() -> Status {
      if (auto listed = c.run("INSERT INTO activity_blocked (app_key, app) VALUES (?1, ?2) "
                              "ON CONFLICT(app_key) DO UPDATE SET app = excluded.app",
                              app_key, app);
          !listed) {
        return listed;
      }
      if (auto cleared = c.run("DELETE FROM activity WHERE app_key = ?1", app_key); !cleared) return cleared;
      auto shots = shots_take_of_app(c, app_key);
      if (!shots) return shots.failure();
      paths = std::move(*shots);
      return c.run("DELETE FROM activity_learn WHERE app_key = ?1", app_key);
    });
  });
  if (!done) return done;
  remove_files(paths);
  return {};
}

Status activity_clear_all(Db& db) {
  return db.with([](Connection& c) { return c.exec("DELETE FROM activity"); });
}

Result<std::optional<LearnedPick>> activity_learned(Db& db, std::string_view app_key) {
  return db.with([&](Connection& c) -> Result<std::optional<LearnedPick>> {
    auto statement = c.prepare(
        "SELECT app_key, project_id, activity_id, task_id, ticket_id, updated_at "
        "FROM activity_learn WHERE app_key = ?1");
    if (!statement) return statement.failure();
    return statement->bind(1, app_key).first<LearnedPick>(fill_pick);
  });
}

Status activity_learn_put(Db& db, const LearnedPick& p) {
  return db.with([&](Connection& c) {
    return c.run(
               "INSERT INTO activity_learn (app_key, project_id, activity_id, task_id, ticket_id, updated_at) "
               "VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT(app_key) DO UPDATE SET "
               "project_id = excluded.project_id, activity_id = excluded.activity_id, "
               "task_id = excluded.task_id, ticket_id = excluded.ticket_id, updated_at = excluded.updated_at",
               p.app_key, p.project_id, p.activity_id, p.task_id, p.ticket_id, p.updated_at);
  });
}

}  // namespace tt::db
