#include "core/result.h"

#include <gtest/gtest.h>

#include <memory>

namespace tt {
namespace {

Result<std::unique_ptr<int>> make(bool good) {
  if (!good) return fail("The local store is unavailable.");
  return std::make_unique<int>(7);
}

TEST(Result, CarriesValueOrErrorText) {
  auto good = make(true);
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(**good, 7);
  auto moved = std::move(good).value();
  EXPECT_EQ(*moved, 7);

  auto bad = make(false);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "The local store is unavailable.");

  Status done;
  EXPECT_TRUE(done.ok());
  Status refused = fail("Not signed in.");
  EXPECT_EQ(refused.error(), "Not signed in.");
}

Status pass_up(const Result<int>& read) {
  if (!read) return read.failure();
  return {};
}

TEST(Result, FailurePassesUpUnchanged) {
  EXPECT_EQ(pass_up(fail("Unreadable response: bad")).error(), "Unreadable response: bad");
  EXPECT_TRUE(pass_up(3).ok());
  Result<std::string> moved = Status(fail("Not signed in.")).failure();
  EXPECT_EQ(moved.error(), "Not signed in.");
}

}  // namespace
}  // namespace tt
