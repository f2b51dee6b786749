#pragma once
// A fresh store file in its own temp folder, opened as the application opens it.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "src/db/store.h"
#include "tests/db/sqlite_helpers.h"
#include "tests/db/temp_folder.h"

namespace tt::db::testing {

class StoreTest : public ::testing::Test {
 protected:
  StoreTest() {
    auto opened = open(file());
    if (!opened) throw std::runtime_error(opened.error());
    db_ = std::make_shared<Db>(std::move(*opened));
  }

  std::filesystem::path file() const { return temp_ / "time.sqlite"; }
  Db& db() { return *db_; }
  // A second connection to the same file, for setting up rows the operations cannot write.
  RawConnection raw() { return RawConnection(file()); }
  // Marks the store unavailable the way a failing holder does.
  void poison() {
    Status ignored = db_->with([](Connection&) -> Status { throw std::runtime_error("holder failed"); });
    ASSERT_TRUE(db_->unavailable());
  }

 private:
  TempFolder temp_;
  std::shared_ptr<Db> db_;
};

}  // namespace tt::db::testing
