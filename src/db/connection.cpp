#include "src/db/connection.h"

#include <sqlite3.h>

#include <utility>

namespace tt::db {

// close_v2: a connection whose statements are still open closes once the last one is finalized.
void Connection::Close::operator()(sqlite3* handle) const { sqlite3_close_v2(handle); }
void Connection::Finalize::operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }

std::string Connection::error() const { return sqlite3_errmsg(handle()); }

Status Connection::exec(const char* sql) {
  if (sqlite3_exec(handle(), sql, nullptr, nullptr, nullptr) != SQLITE_OK) return fail(error());
  return {};
}

Result<Statement> Connection::prepare(std::string_view sql) {
  auto found = cache_.find(sql);
  if (found != cache_.end() && !found->second.in_use) {
    found->second.in_use = true;
    return Statement(handle(), found->second.stmt.get(), &found->second);
  }
  sqlite3_stmt* stmt = nullptr;
  // A statement already in use (a nested read of the same text) gets a one-use copy.
  const bool keep = found == cache_.end();
  const unsigned flags = keep ? SQLITE_PREPARE_PERSISTENT : 0;
  if (sqlite3_prepare_v3(handle(), sql.data(), static_cast<int>(sql.size()), flags, &stmt, nullptr) !=
      SQLITE_OK) {
    sqlite3_finalize(stmt);
    return fail(error());
  }
  if (!keep) return Statement(handle(), stmt, nullptr);
  auto [slot, inserted] = cache_.emplace(std::string(sql), Cached{std::unique_ptr<sqlite3_stmt, Finalize>(stmt), true});
  return Statement(handle(), stmt, &slot->second);
}

bool Connection::in_transaction() const { return !sqlite3_get_autocommit(handle()); }

std::int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(handle()); }

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_),
      stmt_(std::exchange(other.stmt_, nullptr)),
      slot_(std::exchange(other.slot_, nullptr)),
      bind_status_(std::move(other.bind_status_)) {}

Statement::~Statement() {
  if (!stmt_) return;
  if (slot_) {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    slot_->in_use = false;
  } else {
    sqlite3_finalize(stmt_);
  }
}

Error Statement::failure() const { return fail(sqlite3_errmsg(db_)); }

namespace {
Status bound(sqlite3* db, int rc) {
  if (rc == SQLITE_OK) return {};
  return fail(sqlite3_errmsg(db));
}
}  // namespace

Statement& Statement::bind(int index, std::int64_t value) {
  if (bind_status_) bind_status_ = bound(db_, sqlite3_bind_int64(stmt_, index, value));
  return *this;
}

Statement& Statement::bind(int index, std::string_view value) {
  if (bind_status_) {
    // A null pointer would bind SQL NULL; an empty view is still empty text.
    const char* bytes = value.data() ? value.data() : "";
    bind_status_ = bound(db_, sqlite3_bind_text64(stmt_, index, bytes, value.size(),
                                                  SQLITE_TRANSIENT, SQLITE_UTF8));
  }
  return *this;
}

Statement& Statement::bind(int index, const std::optional<std::string>& value) {
  if (value) return bind(index, std::string_view(*value));
  if (bind_status_) bind_status_ = bound(db_, sqlite3_bind_null(stmt_, index));
  return *this;
}

Statement& Statement::bind(int index, const std::optional<std::int64_t>& value) {
  if (value) return bind(index, *value);
  if (bind_status_) bind_status_ = bound(db_, sqlite3_bind_null(stmt_, index));
  return *this;
}

Result<bool> Statement::step() {
  if (!bind_status_) return bind_status_.failure();
  switch (sqlite3_step(stmt_)) {
    case SQLITE_ROW:
      return true;
    case SQLITE_DONE:
      return false;
    default:
      return failure();
  }
}

Status Statement::run() {
  auto stepped = step();
  if (!stepped) return stepped.failure();
  return {};
}

namespace {
const char* type_name(int type) {
  switch (type) {
    case SQLITE_INTEGER:
      return "an integer";
    case SQLITE_FLOAT:
      return "a real number";
    case SQLITE_TEXT:
      return "text";
    case SQLITE_BLOB:
      return "a blob";
    default:
      return "null";
  }
}
}  // namespace

Error Statement::column_error(int column, const char* expected) const {
  const char* name = sqlite3_column_name(stmt_, column);
  return fail("column " + std::string(name ? name : "?") + " (index " + std::to_string(column) +
              ") holds " + type_name(sqlite3_column_type(stmt_, column)) + ", expected " + expected);
}

const char* Statement::read(int column, std::int64_t& out) const {
  if (sqlite3_column_type(stmt_, column) != SQLITE_INTEGER) return "an integer";
  out = sqlite3_column_int64(stmt_, column);
  return nullptr;
}

const char* Statement::read(int column, std::optional<std::int64_t>& out) const {
  const int type = sqlite3_column_type(stmt_, column);
  if (type == SQLITE_NULL) {
    out.reset();
  } else if (type == SQLITE_INTEGER) {
    out = sqlite3_column_int64(stmt_, column);
  } else {
    return "an integer or null";
  }
  return nullptr;
}

const char* Statement::read(int column, bool& out) const {
  std::int64_t flag = 0;
  if (const char* misfit = read(column, flag)) return misfit;
  out = flag != 0;
  return nullptr;
}

namespace {
void assign_text(sqlite3_stmt* stmt, int column, std::string& out) {
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  out.assign(bytes, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
}
}  // namespace

const char* Statement::read(int column, std::string& out) const {
  if (sqlite3_column_type(stmt_, column) != SQLITE_TEXT) return "text";
  assign_text(stmt_, column, out);
  return nullptr;
}

const char* Statement::read(int column, std::optional<std::string>& out) const {
  const int type = sqlite3_column_type(stmt_, column);
  if (type == SQLITE_NULL) {
    out.reset();
  } else if (type == SQLITE_TEXT) {
    assign_text(stmt_, column, out.emplace());
  } else {
    return "text or null";
  }
  return nullptr;
}

template <typename T>
Result<T> Statement::read_one(int column) const {
  T value{};
  if (const char* misfit = read(column, value)) return column_error(column, misfit);
  return value;
}

Result<std::int64_t> Statement::integer(int column) const { return read_one<std::int64_t>(column); }
Result<std::string> Statement::text(int column) const { return read_one<std::string>(column); }

}  // namespace tt::db
