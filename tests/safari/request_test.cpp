/*
 * Checks how read_request turns JSON text into two results: a parsed message from the first input
 * item's userInfo, and the tab list as raw text. Text refused as JSON gives no request at all,
 * while valid JSON of an unexpected shape gives a request with a null message, so the two outcomes
 * must stay distinct.
 */
#include "safari/request.h"

#include <gtest/gtest.h>

namespace tt::safari {
namespace {

using Json = nlohmann::json;

// A member that is not text becomes null instead of vanishing: url 5 and title {"a":1} both turn
// into null. The tabs are compared as a string, inner spaces included, so parsing and writing them
// again would fail here.
TEST(SafariRequest, KeepsTheFirstItemsMessageTextsAndItsTabsAsWritten) {
  const std::string text =
      R"({"inputItems":[{"userInfo":{"message":{"type":"tabs","url":5,"title":{"a":1},"browser":"safari",)"
      R"("tabs":[ {"origin":"https://a","n":[1,2.5]} ,{"o":-1}]}}},{"userInfo":{"message":{"type":"tab"}}}]})";
  auto request = read_request(text);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->message, Json::parse(R"({"type":"tabs","url":null,"title":null,"browser":"safari"})"));
  ASSERT_TRUE(request->tabs);
  EXPECT_EQ(*request->tabs, R"([ {"origin":"https://a","n":[1,2.5]} ,{"o":-1}])");
}

// One bad element discards the whole list, as [{},"x"] shows, yet the message survives without a
// tabs member.
TEST(SafariRequest, TabsOnlyWhenEveryItemIsADictionary) {
  const auto message = [](const std::string& members) {
    return R"({"inputItems":[{"userInfo":{"message":{"type":"tabs")" + members + "}}}]}";
  };
  struct Case {
    std::string text;
    std::optional<std::string> tabs;
  } cases[] = {
      {message(R"(,"tabs":[])"), "[]"},
      {message(R"(,"tabs":[{},"x"])"), std::nullopt},
      {message(R"(,"tabs":[{},[]])"), std::nullopt},
      {message(R"(,"tabs":[1])"), std::nullopt},
      {message(R"(,"tabs":"x")"), std::nullopt},
      {message(R"(,"tabs":{"a":[]})"), std::nullopt},
      {message(""), std::nullopt},
  };
  for (const auto& c : cases) {
    auto request = read_request(c.text);
    ASSERT_TRUE(request) << c.text;
    EXPECT_EQ(request->tabs, c.tabs) << c.text;
    EXPECT_EQ(request->message, Json::parse(R"({"type":"tabs"})")) << c.text;
  }
}

TEST(SafariRequest, NoMessageUnlessTheFirstItemsUserInfoHoldsADictionary) {
  for (const char* text : {R"({})", R"([])", R"({"inputItems":[]})", R"({"inputItems":{"userInfo":{"message":{}}}})",
                           R"({"inputItems":[5,{"userInfo":{"message":{"type":"tab"}}}]})",
                           R"({"inputItems":[{"userInfo":{"message":"tab"}}]})",
                           R"({"inputItems":[{"userInfo":[{"message":{}}]}]})",
                           R"({"inputItems":[{"message":{"type":"tab"}}]})"}) {
    auto request = read_request(text);
    ASSERT_TRUE(request) << text;
    EXPECT_TRUE(request->message.is_null()) << text;
  }
  // A repeated key, a leading byte order mark and text after the closing brace are refused just
  // like truncated input.
  for (const char* text : {"", "{", R"({"inputItems":[{"userInfo":{"message":{"type":"tab","type":"tabs"}}}]})",
                           "\xEF\xBB\xBF{}", R"({} x)"})
    EXPECT_FALSE(read_request(text)) << text;
}

}  // namespace
}  // namespace tt::safari
