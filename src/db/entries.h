#pragma once
// Time entries and their synchronisation bookkeeping: a local save marks the row dirty (in the
// outbox) and raises its revision; an acknowledgement cleans it only for the pushed revision; a
// refusal keeps the service's text; pulled copies never overwrite unsent changes.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "src/db/store.h"

namespace tt::db {

// One row of `entries`, in column order.
struct Entry {
  std::string id;
  std::optional<std::string> server_id;
  std::string user_id;
  std::string project_id;
  std::optional<std::string> activity_id;
  std::optional<std::string> task_id;
  std::optional<std::string> ticket_id;
  std::string spent_on;
  std::int64_t seconds = 0;
  std::string notes;
  std::int64_t billable = 1;
  std::optional<std::int64_t> started_at;
  std::optional<std::int64_t> ended_at;
  std::int64_t parallel = 0;
  std::int64_t locked = 0;
  std::int64_t dirty = 1;
  std::optional<std::string> conflict;
  std::int64_t updated_at = 0;
  std::int64_t deleted = 0;
  std::int64_t rev = 0;

  bool operator==(const Entry&) const = default;
};

// The entry as the web interface sends it: an object ("id", "project_id" and "spent_on"
// required) or an array in field order reaching at least `spent_on`.
Result<Entry> entry_from_json(const nlohmann::json& input);
// All 20 fields in order; none as null.
nlohmann::ordered_json to_json(const Entry& entry);
nlohmann::ordered_json to_json(const std::vector<Entry>& entries);

// Connection-level operations; the caller holds the Db lock.

// Columns 0 to 19 of the current row.
Result<Entry> read(const Statement& row);
Status fill(const Statement& row, Entry& entry);
// The 20 columns from `entries` followed by `condition` (WHERE/ORDER BY/LIMIT), with at most
// one parameter bound as ?1.
using Parameter = std::variant<std::monostate, std::int64_t, std::string_view>;
Result<std::vector<Entry>> query(Connection& connection, std::string_view condition,
                                 Parameter parameter = {});
// The local upsert: dirty = 1, no conflict, rev + 1 on an existing row whose server_id,
// user_id and locked stay.
Status save(Connection& connection, const Entry& entry);
// The running primary entry (started, not ended, not deleted, not parallel), if any.
Result<std::optional<Entry>> running(Connection& connection);

// Command bodies: each locks the Db for its operation.
Status entry_save(Db& db, const Entry& entry);
Status entry_synced(Db& db, std::string_view id, std::string_view server_id,
                    std::int64_t updated_at, std::int64_t rev);
Status entry_conflict(Db& db, std::string_view id, std::string_view message);
// False when the row has unsent changes (nothing written), true when the copy was stored.
Result<bool> entry_apply_server(Db& db, const Entry& entry);
// A negative limit answers every dirty entry.
Result<std::vector<Entry>> entries_outbox(Db& db, std::int64_t limit);
Result<std::vector<Entry>> entries_for_day(Db& db, std::string_view day);
Result<std::vector<Entry>> entries_running(Db& db);
Result<std::optional<Entry>> entry_running(Db& db);
Result<std::optional<Entry>> entry_last_ended(Db& db);
Result<std::vector<Entry>> entries_conflicted(Db& db);
Result<std::optional<std::string>> sync_cursor(Db& db);
Status set_sync_cursor(Db& db, std::string_view value);

}  // namespace tt::db
