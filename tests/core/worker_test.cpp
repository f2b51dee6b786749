#include "core/worker.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace tt {
namespace {

TEST(Worker, RunsTheBodyOnAThreadOfItsOwn) {
  std::promise<std::thread::id> ran;
  auto id = ran.get_future();
  ASSERT_TRUE(spawn_detached([&ran] { ran.set_value(std::this_thread::get_id()); }).ok());
  ASSERT_EQ(id.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_NE(id.get(), std::this_thread::get_id());
}

}  // namespace
}  // namespace tt
