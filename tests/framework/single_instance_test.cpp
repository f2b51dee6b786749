#include <gtest/gtest.h>

#include "framework/single_instance.h"

namespace tt::fw {
namespace {

using namespace std::string_literals;

TEST(SingleInstance, SocketPathFromTheIdentifier) {
  EXPECT_EQ(single_instance_socket("ai.morvik.tovarin.time"), "/tmp/ai_morvik_tovarin_time_si.sock");
  EXPECT_EQ(single_instance_socket("a-b.c"), "/tmp/a_b_c_si.sock");
}

TEST(SingleInstance, MessageIsDirectoryTwoNulsAndNulJoinedArguments) {
  SecondLaunch launch{"/home/u", {"/usr/bin/tovarin-time", "tovarin-time://entry?day=2025-03-04"}};
  auto message = encode_second_launch(launch);
  EXPECT_EQ(message, "/home/u\0\0/usr/bin/tovarin-time\0tovarin-time://entry?day=2025-03-04"s);
  auto decoded = decode_second_launch(message);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, launch);
}

TEST(SingleInstance, DecodesEdgeCases) {
  struct Case {
    std::string message;
    SecondLaunch expected;
  };
  const Case cases[] = {
      {"/\0\0"s, {"/", {}}},
      {"\0\0a"s, {"", {"a"}}},
      {"/w\0\0a\0\0b"s, {"/w", {"a", "", "b"}}},
      {"/w\0\0a\0"s, {"/w", {"a", ""}}},
  };
  for (const auto& c : cases) {
    auto decoded = decode_second_launch(c.message);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, c.expected);
  }
  EXPECT_FALSE(decode_second_launch("/home/u"));
  EXPECT_FALSE(decode_second_launch("/home/u\0a"s));
}

}  // namespace
}  // namespace tt::fw
