// Opening the store file: folders, connection settings and the idempotent schema steps.

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "src/db/store.h"

namespace tt::db {
namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS entries (
  id TEXT PRIMARY KEY,
  server_id TEXT,
  user_id TEXT NOT NULL DEFAULT '',
  project_id TEXT NOT NULL,
  activity_id TEXT,
  task_id TEXT,
  ticket_id TEXT,
  spent_on TEXT NOT NULL,
  seconds INTEGER NOT NULL DEFAULT 0,
  notes TEXT NOT NULL DEFAULT '',
  billable INTEGER NOT NULL DEFAULT 1,
  started_at INTEGER,
  ended_at INTEGER,
  parallel INTEGER NOT NULL DEFAULT 0,
  locked INTEGER NOT NULL DEFAULT 0,
  dirty INTEGER NOT NULL DEFAULT 1,
  conflict TEXT,
  updated_at INTEGER NOT NULL DEFAULT 0,
  deleted INTEGER NOT NULL DEFAULT 0,
  rev INTEGER NOT NULL DEFAULT 0,
  CHECK (task_id IS NULL OR ticket_id IS NULL),
  CHECK (started_at IS NOT NULL OR ended_at IS NULL)
);
CREATE INDEX IF NOT EXISTS idx_local_day ON entries (spent_on) WHERE deleted = 0;
CREATE INDEX IF NOT EXISTS idx_local_outbox ON entries (id) WHERE dirty = 1;
CREATE INDEX IF NOT EXISTS idx_local_conflict ON entries (id) WHERE conflict IS NOT NULL;
CREATE TABLE IF NOT EXISTS cache (
  kind TEXT NOT NULL,
  id TEXT NOT NULL,
  label TEXT NOT NULL,
  sub TEXT NOT NULL DEFAULT '',
  PRIMARY KEY (kind, id)
);
CREATE TABLE IF NOT EXISTS meta (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS activity (
  id INTEGER PRIMARY KEY,
  app_key TEXT NOT NULL,
  app TEXT NOT NULL,
  title TEXT NOT NULL DEFAULT '',
  url TEXT NOT NULL DEFAULT '',
  keys INTEGER NOT NULL DEFAULT 0,
  clicks INTEGER NOT NULL DEFAULT 0,
  started_at INTEGER NOT NULL,
  ended_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_activity_span ON activity (started_at);
CREATE INDEX IF NOT EXISTS idx_activity_length ON activity (ended_at - started_at);
CREATE TABLE IF NOT EXISTS screenshots (
  id INTEGER PRIMARY KEY,
  taken_at INTEGER NOT NULL,
  path TEXT NOT NULL,
  app_key TEXT NOT NULL DEFAULT '',
  app TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS idx_screenshots_taken ON screenshots (taken_at);
CREATE TABLE IF NOT EXISTS activity_blocked (
  app_key TEXT PRIMARY KEY,
  app TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS tracker_rules (
  id TEXT PRIMARY KEY,
  term TEXT NOT NULL,
  match_mode TEXT NOT NULL DEFAULT 'phrase',
  project_id TEXT NOT NULL,
  activity_id TEXT,
  task_id TEXT,
  ticket_id TEXT,
  description TEXT NOT NULL DEFAULT '',
  when_running INTEGER NOT NULL DEFAULT 0,
  auto_start INTEGER NOT NULL DEFAULT 1,
  enabled INTEGER NOT NULL DEFAULT 1,
  position INTEGER NOT NULL DEFAULT 0,
  CHECK (match_mode IN ('phrase', 'words')),
  CHECK (task_id IS NULL OR ticket_id IS NULL)
);
CREATE TABLE IF NOT EXISTS activity_learn (
  app_key TEXT PRIMARY KEY,
  project_id TEXT NOT NULL,
  activity_id TEXT,
  task_id TEXT,
  ticket_id TEXT,
  updated_at INTEGER NOT NULL DEFAULT 0,
  CHECK (task_id IS NULL OR ticket_id IS NULL)
);
)sql";

// Columns added after the first release; on a current file these fail and are ignored.
constexpr const char* kColumnAdditions[] = {
    "ALTER TABLE entries ADD COLUMN parallel INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE entries ADD COLUMN rev INTEGER NOT NULL DEFAULT 0",
};

// SQLite keeps an index's CREATE text as written, so a file whose index has exactly this text
// already holds the wanted index and is not rebuilt.
constexpr const char* kRunningIndex =
    "CREATE UNIQUE INDEX idx_local_running ON entries (user_id) "
    "WHERE started_at IS NOT NULL AND ended_at IS NULL AND deleted = 0 AND parallel = 0";

constexpr std::uint32_t fnv1a(std::uint32_t hash, std::string_view text) {
  for (char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

constexpr std::uint32_t schema_steps_hash() {
  std::uint32_t hash = fnv1a(2166136261u, kSchema);
  for (const char* addition : kColumnAdditions) hash = fnv1a(hash, addition);
  return fnv1a(hash, kRunningIndex);
}

// What a file's user_version holds once these schema steps have run on it: their hash mixed with
// the file's schema cookie, so any later schema change (an older build rebuilding an index, a hand
// edit) leaves a stamp that no longer matches. Never 0, the value of a file never stamped.
std::int64_t schema_stamp(std::int64_t cookie) {
  const auto mixed = schema_steps_hash() ^ (static_cast<std::uint32_t>(cookie) * 2654435761u);
  return static_cast<std::int64_t>((mixed & 0x7fffffffu) | 1u);
}

std::string os_error(int number) {
  return std::string(std::strerror(number)) + " (os error " + std::to_string(number) + ")";
}

// Creates each missing folder from the root down with mode 0700; existing folders are kept as
// they are.
Status create_folders(const std::filesystem::path& folder) {
  std::filesystem::path partial;
  for (const auto& part : folder) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) == 0 || errno == EEXIST) continue;
    const int number = errno;
    struct stat info {};
    if (::stat(partial.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
    return fail(os_error(number));
  }
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return fail(os_error(errno));
  if (!S_ISDIR(info.st_mode)) return fail(os_error(ENOTDIR));
  return {};
}

// A new store file is made the user's alone before SQLite opens it (its journal files take the
// same mode); a path that cannot be opened is left for SQLite to report.
void create_private_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
}

// Whether the file's running-timer index has exactly the wanted definition.
Result<bool> running_index_current(Connection& connection) {
  auto statement = connection.prepare("SELECT sql FROM sqlite_schema WHERE type = 'index' AND name = 'idx_local_running'");
  if (!statement) return statement.failure();
  auto row = statement->step();
  if (!row) return row.failure();
  if (!*row) return false;
  auto sql = statement->text(0);
  return sql && *sql == kRunningIndex;
}

// Drops and re-creates the running-timer index unless the file holds exactly its definition.
Status ensure_running_index(Connection& connection) {
  auto current = running_index_current(connection);
  if (!current) return current.failure();
  if (*current) return {};
  if (auto dropped = connection.exec("DROP INDEX IF EXISTS idx_local_running"); !dropped) return dropped;
  return connection.exec(kRunningIndex);
}

struct SchemaMarks {
  std::int64_t cookie = 0;  // schema_version: changes with every schema change
  std::int64_t stamp = 0;   // user_version: what the last migration wrote
};

Result<SchemaMarks> schema_marks(Connection& connection) {
  auto statement = connection.prepare("SELECT schema_version, user_version FROM pragma_schema_version, pragma_user_version");
  if (!statement) return statement.failure();
  auto row = statement->step();
  if (!row) return row.failure();
  SchemaMarks marks;
  if (auto read = statement->columns(marks.cookie, marks.stamp); !read) return read.failure();
  return marks;
}

Status stamp_schema(Connection& connection) {
  auto marks = schema_marks(connection);
  if (!marks) return marks.failure();
  return connection.exec(("PRAGMA user_version = " + std::to_string(schema_stamp(marks->cookie))).c_str());
}

// The schema batch, the column additions and the running index, as one write transaction: a
// second process opening the same file waits (busy timeout) instead of interleaving its steps.
// The transaction ends by stamping the file, and a file stamped for its schema skips the steps.
Status migrate(Connection& connection) {
  return connection.transaction("BEGIN IMMEDIATE", [&connection]() -> Status {
    if (auto created = connection.exec(kSchema); !created) return created;
    for (const char* addition : kColumnAdditions) {
      (void)connection.exec(addition);
      // A failure that ended the transaction itself (I/O, disk full) is not the expected one.
      if (!connection.in_transaction()) return fail(connection.error());
    }
    if (auto indexed = ensure_running_index(connection); !indexed) return indexed;
    return stamp_schema(connection);
  });
}

}  // namespace

Result<Connection> open(const std::filesystem::path& path, Durability durability) {
  if (path.has_parent_path()) {
    if (auto made = create_folders(path.parent_path()); !made) return made.failure();
  }
  create_private_file(path);
  sqlite3* handle = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
  Connection connection(handle);
  if (rc != SQLITE_OK) {
    if (!handle) return fail(sqlite3_errstr(rc));
    return fail(connection.error());
  }
  sqlite3_extended_result_codes(handle, 1);
  sqlite3_busy_timeout(handle, 5000);
  if (durability == Durability::ShortLived) {
    (void)connection.exec("PRAGMA journal_mode=WAL");
    (void)connection.exec("PRAGMA synchronous=NORMAL");
    sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  }
  // A file stamped for its current schema has had these steps.
  auto marks = schema_marks(connection);
  if (!marks) return marks.failure();
  if (marks->stamp != schema_stamp(marks->cookie)) {
    if (auto migrated = migrate(connection); !migrated) return migrated.failure();
  }
  return connection;
}

}  // namespace tt::db
