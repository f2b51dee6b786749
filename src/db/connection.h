#pragma once
// One SQLite connection with a cache of its prepared statements, and the statement handle
// that binds, steps and reads typed columns. Every failure is SQLite's own message.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tt::db {

class Statement;

class Connection {
 public:
  Connection() = default;
  // Takes the handle over; it is closed with the connection.
  explicit Connection(sqlite3* handle) : handle_(handle) {}

  sqlite3* handle() const { return handle_.get(); }
  // SQLite's message for the last failure on this connection.
  std::string error() const;

  // Runs statements without parameters (one or several, separated by semicolons).
  Status exec(const char* sql);
  // The prepared statement for `sql`, kept for the next call; reset when the Statement ends.
  Result<Statement> prepare(std::string_view sql);
  std::int64_t last_insert_rowid() const;
  // Runs `body()` (a Status) between `begin` ("BEGIN", "BEGIN IMMEDIATE") and COMMIT; on any
  // failure rolls back what is still open and answers the failure's text.
  template <typename Body>
  Status transaction(const char* begin, Body body);
  bool in_transaction() const;
  // Runs one statement that answers no rows, with the values bound to ?1, ?2, ...
  template <typename... Values>
  Status run(std::string_view sql, const Values&... values);

 private:
  friend class Statement;
  struct Close {
    void operator()(sqlite3* handle) const;
  };
  struct Finalize {
    void operator()(sqlite3_stmt* stmt) const;
  };
  struct Cached {
    std::unique_ptr<sqlite3_stmt, Finalize> stmt;
    bool in_use = false;
    std::size_t rows = 0;  // how many rows its last collect read: the next one reserves as many
  };
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  // Declared first, so the statements are finalized before the connection closes.
  std::unique_ptr<sqlite3, Close> handle_;
  std::unordered_map<std::string, Cached, Hash, std::equal_to<>> cache_;
};

// A borrowed prepared statement: bind parameters (1-based), step, read columns (0-based).
class Statement {
 public:
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  ~Statement();

  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, std::string_view value);
  Statement& bind(int index, const std::string& value) { return bind(index, std::string_view(value)); }
  Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
  Statement& bind(int index, const std::optional<std::string>& value);
  Statement& bind(int index, const std::optional<std::int64_t>& value);
  // Binds the values to ?1, ?2, ... in order.
  template <typename... Values>
  Statement& bind_all(const Values&... values) {
    int index = 0;
    (bind(++index, values), ...);
    return *this;
  }

  // True when a row is ready, false when the statement is done.
  Result<bool> step();
  // Steps a statement that answers no rows.
  Status run();

  // Typed reads of the current row; a stored value of another type names the column.
  Result<std::int64_t> integer(int column) const;
  Result<std::string> text(int column) const;

  // Reads the current row's columns 0, 1, ... into the outputs, stopping at the first misfit.
  template <typename... Outputs>
  Status columns(Outputs&... outputs) const {
    int column = 0;
    const char* misfit = nullptr;
    // && skips the remaining reads after a misfit, leaving `column` at its index.
    (void)(((misfit = read(column, outputs)) == nullptr && (++column, true)) && ...);
    if (misfit) return column_error(column, misfit);
    return {};
  }

  // Steps through every row, each filled in place by `fill(const Statement&, Row&) -> Status`.
  template <typename Row, typename Fill>
  Result<std::vector<Row>> collect(Fill fill) {
    std::vector<Row> rows;
    if (slot_) rows.reserve(slot_->rows);
    for (;;) {
      auto more = step();
      if (!more) return more.failure();
      if (!*more) {
        if (slot_) slot_->rows = rows.size();
        return rows;
      }
      if (auto filled = fill(*this, rows.emplace_back()); !filled) return filled.failure();
    }
  }
  // The first row, or none.
  template <typename Row, typename Fill>
  Result<std::optional<Row>> first(Fill fill) {
    auto more = step();
    if (!more) return more.failure();
    if (!*more) return std::optional<Row>();
    std::optional<Row> row(std::in_place);
    if (auto filled = fill(*this, *row); !filled) return filled.failure();
    return row;
  }

 private:
  friend class Connection;
  Statement(sqlite3* db, sqlite3_stmt* stmt, Connection::Cached* slot) : db_(db), stmt_(stmt), slot_(slot) {}
  // Typed reads into the caller's field: null when read, else what the column should have held.
  // Rows are read field by field, so this path builds no temporaries and no error until a misfit.
  const char* read(int column, std::int64_t& out) const;
  const char* read(int column, std::optional<std::int64_t>& out) const;
  const char* read(int column, std::string& out) const;
  const char* read(int column, std::optional<std::string>& out) const;
  // An integer flag: anything but 0 is true.
  const char* read(int column, bool& out) const;
  template <typename T>
  Result<T> read_one(int column) const;
  Error column_error(int column, const char* expected) const;
  Error failure() const;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  Connection::Cached* slot_ = nullptr;  // the cache slot; null for a statement prepared for one use
  Status bind_status_;
};

template <typename... Values>
Status Connection::run(std::string_view sql, const Values&... values) {
  auto statement = prepare(sql);
  if (!statement) return statement.failure();
  return statement->bind_all(values...).run();
}

template <typename Body>
Status Connection::transaction(const char* begin, Body body) {
  if (auto begun = exec(begin); !begun) return begun;
  Status done = body();
  if (done) done = exec("COMMIT");
  if (!done && in_transaction()) (void)exec("ROLLBACK");
  return done;
}

}  // namespace tt::db
