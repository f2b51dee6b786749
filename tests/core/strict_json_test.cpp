#include "core/strict_json.h"

#include <gtest/gtest.h>

#include <string>

namespace tt {
namespace {

std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

struct Case {
  const char* name;
  std::string text;
  bool parses;
};

TEST(StrictJson, AcceptsOneValueAndRefusesEverythingElse) {
  const Case cases[] = {
      {"object", R"({"type":"ping"})", true},
      {"whitespace around", " \t\r\n{\"a\":1}\n ", true},
      {"utf-8 text", "\"caf\xc3\xa9\"", true},
      {"escaped surrogate pair", R"("\ud83d\ude00")", true},
      {"same key in sibling objects", R"([{"a":1},{"a":2}])", true},
      {"same key at two levels", R"({"a":{"a":1}})", true},
      {"127 levels", nested(127), true},
      {"128 levels", nested(128), false},
      {"127 levels of objects", std::string(126, '[') + "{\"k\":1}" + std::string(126, ']'), true},
      {"128 levels ending in an object", std::string(127, '[') + "{\"k\":1}" + std::string(127, ']'), false},
      {"duplicate key", R"({"type":"ping","type":"tab"})", false},
      {"duplicate key nested", R"({"tabs":[{"url":"a","url":"b"}]})", false},
      {"trailing characters", R"({"type":"ping"}x)", false},
      {"two values", R"({} {})", false},
      {"empty", "", false},
      {"only whitespace", "   ", false},
      {"invalid utf-8", "\"\xff\"", false},
      {"overlong utf-8", "\"\xc0\xaf\"", false},
      {"truncated utf-8", "\"\xc3\"", false},
      {"lone surrogate escape", R"("\ud800")", false},
      {"form feed is not whitespace", "\f{}", false},
      {"comment", "{} // x", false},
      {"nul after value", std::string("{}\0", 3), false},
      {"nul then more", std::string("{\"type\":\"ping\"}\0x", 18), false},
      {"nul inside a string", std::string("\"a\0b\"", 5), false},
      {"byte-order mark before the value", "\xEF\xBB\xBF{\"type\":\"ping\"}", false},
      {"byte-order mark after whitespace", " \xEF\xBB\xBF{}", false},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_strict(c.text).has_value(), c.parses) << c.name;
}

TEST(StrictJson, NamesTheRepeatedKey) {
  EXPECT_EQ(read_strict_json(R"({"id":1,"args":{"key":"a","key":"b"}})").error(), "duplicate field `key`");
  EXPECT_EQ(read_strict_json(R"({"id":1,)").error(), "invalid JSON");
}

TEST(StrictJson, KeepsTheValueAsWritten) {
  auto value = parse_strict(R"({"b":[1,"x",{"c":null}],"a":true,"n":-3.5})");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->dump(), R"({"a":true,"b":[1,"x",{"c":null}],"n":-3.5})");
}

}  // namespace
}  // namespace tt
