// The floor of a tab report: a process that reads one native-messaging frame, stores its body in
// the store's meta table with the host's connection settings and answers {"ok":true}. Nothing but
// SQLite and the C runtime, linked as the host links them.
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::uint32_t length = 0;
  if (::read(STDIN_FILENO, &length, sizeof length) != sizeof length || length > 4096) return 1;
  char body[4096];
  if (::read(STDIN_FILENO, body, length) != static_cast<ssize_t>(length)) return 1;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 1;
  sqlite3_busy_timeout(db, 5000);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_stmt* upsert = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO meta (key, value) VALUES ('tab', ?1) "
                     "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                     -1, &upsert, nullptr);
  sqlite3_bind_text(upsert, 1, body, static_cast<int>(length), SQLITE_STATIC);
  const bool stored = sqlite3_step(upsert) == SQLITE_DONE;
  sqlite3_finalize(upsert);
  sqlite3_close(db);
  if (!stored) return 1;
  static const char answer[] = "\x0b\0\0\0{\"ok\":true}";
  return ::write(STDOUT_FILENO, answer, sizeof answer - 1) == sizeof answer - 1 ? 0 : 1;
}
