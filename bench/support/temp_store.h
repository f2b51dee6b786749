#pragma once
// A store file in a temporary folder for benchmarks: opened (and migrated) once, removed with the
// object; a setup failure ends the program.

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "src/db/store.h"

namespace tt::bench {

// Ends the benchmark when a setup statement failed.
inline void check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "bench setup: %s\n", sqlite3_errmsg(db));
    std::exit(1);
  }
}

struct TempStore {
  std::filesystem::path folder;
  std::shared_ptr<db::Db> db;

  explicit TempStore(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    folder = ::mkdtemp(pattern.data());
    auto opened = db::open(folder / "time.sqlite");
    if (!opened) {
      std::fprintf(stderr, "bench setup: %s\n", opened.error().c_str());
      std::exit(1);
    }
    db = std::make_shared<db::Db>(std::move(*opened));
  }
  ~TempStore() {
    db.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  TempStore(const TempStore&) = delete;
  TempStore& operator=(const TempStore&) = delete;
};

}  // namespace tt::bench
