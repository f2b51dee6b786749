#pragma once
// The local store: opening the file, the process's one store handle `Db` with its lock, and the
// key/value table `meta`.

#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "src/db/connection.h"
#include "core/result.h"

namespace tt::db {

inline constexpr const char* kUnavailable = "The local store is unavailable.";
inline constexpr const char* kStoreFileName = "time.sqlite";

// How commits reach the disk. Full: each commit waits for it. ShortLived, for a process that
// writes once and exits (the browser host): the file is put in WAL mode before the schema step,
// commits leave the syncing to the log's next checkpoint, and closing leaves that checkpoint to
// the next process (the file stays consistent; the last commits may be lost to a power cut).
enum class Durability { Full, ShortLived };

// Creates missing folders of the path (mode 0700), opens or creates the file and brings its
// schema up to date in one write transaction, so two processes opening at once cannot interleave.
Result<Connection> open(const std::filesystem::path& path, Durability durability = Durability::Full);

// The one connection of the process behind one mutex. Registered as managed state
// (std::shared_ptr<Db>); when a holder unwinds with an exception the store is marked unavailable
// for the rest of the process.
class Db {
 public:
  explicit Db(Connection connection) : connection_(std::move(connection)) {}
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  // Holds the mutex for one operation or one short group of reads; never across a sleep,
  // a network call or a file deletion.
  class Lock {
   public:
    Lock(Lock&& other) noexcept
        : db_(std::exchange(other.db_, nullptr)),
          held_(std::move(other.held_)),
          exceptions_(other.exceptions_) {}
    Lock& operator=(Lock&&) = delete;
    ~Lock() {
      if (db_ && std::uncaught_exceptions() > exceptions_) db_->unavailable_ = true;
    }
    Connection& connection() { return db_->connection_; }
    Connection& operator*() { return connection(); }
    Connection* operator->() { return &connection(); }

   private:
    friend class Db;
    explicit Lock(Db& db)
        : db_(&db), held_(db.mutex_), exceptions_(std::uncaught_exceptions()) {}
    Db* db_;
    std::unique_lock<std::mutex> held_;
    int exceptions_;
  };

  // The lock, or "The local store is unavailable." once the store is marked so.
  Result<Lock> lock() {
    Lock held(*this);
    if (unavailable_) return fail(kUnavailable);
    return held;
  }

  // Runs `operation(Connection&)` under the lock and answers its result (a Result or Status).
  // An exception thrown inside marks the store unavailable and is answered as such.
  template <typename Operation>
  auto with(Operation&& operation) -> std::invoke_result_t<Operation, Connection&> {
    try {
      auto held = lock();
      if (!held) return held.failure();
      return operation(held->connection());
    } catch (...) {
      return fail(kUnavailable);
    }
  }

  bool unavailable() {
    std::lock_guard guard(mutex_);
    return unavailable_;
  }

 private:
  std::mutex mutex_;
  Connection connection_;
  bool unavailable_ = false;
};

// The value of one key of `meta`; none when the key has no row.
Result<std::optional<std::string>> meta_get(Connection& connection, std::string_view key);
// Inserts the key or replaces its value.
Status meta_set(Connection& connection, std::string_view key, std::string_view value);

}  // namespace tt::db
