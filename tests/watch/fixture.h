/*
 * Gives a test its own temporary folder, a real store file opened inside it, and an in-memory App
 * that holds the same store handle. The constructor does this in order: folder, App, connection,
 * registration. The set, get and exec helpers go through that shared handle, so what a test writes
 * is what the code under test reads.
 */
#pragma once
// A real store file in a temporary folder, registered in an in-memory App.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "framework/fake/fake_app.h"
#include "src/db/store.h"

namespace tt::testing {

// The name joins the tag, the process id and a counter, so neither parallel test processes nor
// repeated calls in one process share a folder. A leftover from an earlier process with the same
// id is deleted first.
inline std::filesystem::path fresh_temp_dir(const std::string& tag) {
  static std::atomic<int> counter{0};
  auto dir = std::filesystem::temp_directory_path() /
             (tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

class StoreFixture : public ::testing::Test {
 protected:
  StoreFixture() : dir_(fresh_temp_dir("tt-sensing")), app_(dir_ / "data") {
    auto connection = db::open(dir_ / "data" / db::kStoreFileName);
    EXPECT_TRUE(connection.ok()) << (connection.ok() ? "" : connection.error());
    db_ = std::make_shared<db::Db>(std::move(*connection));
    app_.manage(db_);
  }
  // The body runs before the members are destroyed, so the folder can go while the store still
  // holds its file open, which POSIX allows.
  ~StoreFixture() override { std::filesystem::remove_all(dir_); }

  void set(const std::string& key, const std::string& value) {
    ASSERT_TRUE(db_->with([&](db::Connection& c) { return db::meta_set(c, key, value); }).ok());
  }
  // Gives nullopt for an absent key and also for a failed read, but the failed read marks the test
  // as failed.
  std::optional<std::string> get(const std::string& key) {
    auto value = db_->with([&](db::Connection& c) { return db::meta_get(c, key); });
    EXPECT_TRUE(value.ok());
    return value.ok() ? *value : std::nullopt;
  }
  // Runs SQL directly, for rows the operation under test reads or for checks.
  void exec(const std::string& sql) {
    ASSERT_TRUE(db_->with([&](db::Connection& c) { return c.exec(sql.c_str()); }).ok()) << sql;
  }

  // Declared first because app_ is initialised from it; members are built in declaration order.
  std::filesystem::path dir_;
  fw::fake::FakeApp app_;
  std::shared_ptr<db::Db> db_;
};

}  // namespace tt::testing
