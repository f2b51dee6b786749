/*
 * Checks both ends of a page call. read_page_call turns a message into an id with a command or an
 * error, and Resolver delivers the answer. Copies of a Resolver share one answered state, so the
 * first answer wins and later ones are dropped.
 */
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
      // Four copies resolve and four reject. Which one wins depends on timing, so the test checks
      // only that one answer came.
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
  // Comes too late to count. If it got through, ok would be true and seen would become 1.
  resolver.resolve(1);
  EXPECT_EQ(seen, "Not signed in.");
  EXPECT_EQ(command_not_found("entry_savE"), "Command entry_savE not found.");
}

// Every message with an id is answered: a call, or the text it is rejected with.
TEST(PageCall, EveryMessageWithAnIdIsACallOrARejection) {
  // Broken texts do not all end alike: id 8, with its lone surrogate, is rejected under its id,
  // while the text cut off after id 15 gives no call.
  struct Case {
    std::string text;
    // Empty when no call is expected, since without a usable id there is nothing to address an
    // answer to.
    std::optional<std::uint64_t> id;
    std::string command;
    std::string error;
  } cases[] = {
      {R"({"id":7,"cmd":"setting_get","args":{"key":"a"}})", 7, "setting_get", ""},
      {R"({"id":7,"cmd":"setting_get"})", 7, "setting_get", ""},
      {R"({"id":8,"cmd":"setting_get","args":{"key":"a\ud800"}})", 8, "", "invalid JSON"},
      {R"({"id":9,"cmd":"setting_get","args":{"key":"a","key":"b"}})", 9, "", "duplicate field `key`"},
      {R"({"id":10,"cmd":"x","cmd":"y"})", 10, "", "duplicate field `cmd`"},
      {"\xEF\xBB\xBF{\"id\":11,\"cmd\":\"x\"}", std::nullopt, "", ""},
      {R"({"id":12,"cmd":"x","args":[1]})", 12, "x", "The arguments of x must be a JSON object."},
      {R"({"id":13,"cmd":5})", 13, "", "The command name must be a text."},
      {R"({"id":14})", 14, "", "The command name must be a text."},
      {R"({"id":-1,"cmd":"x"})", std::nullopt, "", ""},
      {R"({"id":"1","cmd":"x"})", std::nullopt, "", ""},
      {R"({"cmd":"x","id":15,)", std::nullopt, "", ""},
      {R"([1])", std::nullopt, "", ""},
      {"", std::nullopt, "", ""},
  };
  for (const auto& c : cases) {
    auto call = read_page_call(c.text);
    ASSERT_EQ(call.has_value(), c.id.has_value()) << c.text;
    if (!call) continue;
    EXPECT_EQ(call->id, *c.id) << c.text;
    EXPECT_EQ(call->error, c.error) << c.text;
    // A rejected call is judged by its id and error alone; the command matters when the call would
    // run.
    if (c.error.empty()) {
      EXPECT_EQ(call->command, c.command) << c.text;
    }
  }
}

}  // namespace
}  // namespace tt::fw
