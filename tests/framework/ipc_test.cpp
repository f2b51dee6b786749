#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "framework/ipc.h"

namespace tt::fw {
namespace {

TEST(Resolver, AnswersExactlyOnceFromAnyThread) {
  std::atomic<int> answers{0};
  std::atomic<bool> last_ok{false};
  Resolver resolver([&](bool ok, const JsonText&) {
    answers++;
    last_ok = ok;
  });
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([resolver, i] {
      if (i % 2) resolver.resolve(i);
      else resolver.reject("no");
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(answers.load(), 1);
  EXPECT_TRUE(resolver.answered());
}

TEST(Resolver, RejectionCarriesTheTextAsJsonString) {
  Json seen;
  Resolver resolver([&](bool ok, const JsonText& payload) {
    EXPECT_FALSE(ok);
    seen = payload.value();
  });
  resolver.reject("Not signed in.");
  resolver.resolve(1);
  EXPECT_EQ(seen, "Not signed in.");
  EXPECT_EQ(command_not_found("entry_savE"), "Command entry_savE not found.");
}

}  // namespace
}  // namespace tt::fw
