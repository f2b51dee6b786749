#include "src/commands/command_args.h"

#include <gtest/gtest.h>

#include "framework/fake/fake_app.h"

namespace tt::commands {
namespace {

using nlohmann::json;

struct ReaderCase {
  const char* type;
  const char* value;  // JSON text of the value under the key; nullptr = key absent
  bool accepted;
  const char* read;  // the value read, as JSON text ("null" for none)
};

// Reads {"k": value} with the reader of `type` and renders what it read.
Result<std::string> read_as(const char* type, const json& args, fw::App& app) {
  CallContext call{app, Command::setting_get, args};
  auto render = [](auto result) -> Result<std::string> {
    if (!result) return result.failure();
    return to_answer(*result).dump();
  };
  const std::string_view t = type;
  if (t == "text") return render(arg::Text{"k"}.read(call));
  if (t == "integer") return render(arg::Integer{"k"}.read(call));
  if (t == "number") return render(arg::Number{"k"}.read(call));
  if (t == "flag") return render(arg::Flag{"k"}.read(call));
  if (t == "text?") return render(arg::OptText{"k"}.read(call));
  return render(arg::OptFlag{"k"}.read(call));
}

TEST(CommandArgs, EachTypeAcceptsItsJsonFormOnly) {
  const ReaderCase cases[] = {
      {"text", R"("abc")", true, R"("abc")"},
      {"text", R"("")", true, R"("")"},
      {"text", "5", false, nullptr},
      {"text", "null", false, nullptr},
      {"text", nullptr, false, nullptr},
      {"text", "true", false, nullptr},
      {"text", R"(["a"])", false, nullptr},
      {"integer", "50", true, "50"},
      {"integer", "-7", true, "-7"},
      {"integer", "0", true, "0"},
      {"integer", "9223372036854775807", true, "9223372036854775807"},
      {"integer", "-9223372036854775808", true, "-9223372036854775808"},
      {"integer", "9223372036854775808", false, nullptr},
      {"integer", "18446744073709551615", false, nullptr},
      {"integer", "1e30", false, nullptr},
      {"integer", "50.0", false, nullptr},
      {"integer", "50.5", false, nullptr},
      {"integer", R"("50")", false, nullptr},
      {"integer", "null", false, nullptr},
      {"integer", nullptr, false, nullptr},
      {"number", "50", true, "50.0"},
      {"number", "-2.5", true, "-2.5"},
      {"number", "18446744073709551615", true, "1.8446744073709552e+19"},
      {"number", R"("1")", false, nullptr},
      {"number", "null", false, nullptr},
      {"number", nullptr, false, nullptr},
      {"flag", "true", true, "true"},
      {"flag", "false", true, "false"},
      {"flag", "1", false, nullptr},
      {"flag", R"("true")", false, nullptr},
      {"flag", "null", false, nullptr},
      {"flag", nullptr, false, nullptr},
      {"text?", R"("x")", true, R"("x")"},
      {"text?", "null", true, "null"},
      {"text?", nullptr, true, "null"},
      {"text?", "1", false, nullptr},
      {"flag?", "true", true, "true"},
      {"flag?", "null", true, "null"},
      {"flag?", nullptr, true, "null"},
      {"flag?", R"("yes")", false, nullptr},
  };
  fw::fake::FakeApp app;
  for (const auto& c : cases) {
    json args = json::object();
    if (c.value != nullptr) args["k"] = json::parse(c.value);
    args["other"] = "ignored";
    auto read = read_as(c.type, args, app);
    SCOPED_TRACE(std::string(c.type) + " " + (c.value ? c.value : "<absent>"));
    ASSERT_EQ(read.ok(), c.accepted) << (read.ok() ? *read : read.error());
    if (c.accepted) {
      EXPECT_EQ(*read, c.read);
    } else {
      // Every rejection names the key and the command.
      EXPECT_NE(read.error().find("\"k\""), std::string::npos) << read.error();
      EXPECT_NE(read.error().find("setting_get"), std::string::npos) << read.error();
    }
  }
}

TEST(CommandArgs, MissingKeyAndWrongTypeAreTold) {
  fw::fake::FakeApp app;
  EXPECT_EQ(read_as("integer", json::object(), app).error(),
            "invalid argument \"k\" of command setting_get: the required key is missing");
  EXPECT_EQ(read_as("integer", json{{"k", 50.0}}, app).error(),
            "invalid argument \"k\" of command setting_get: expected an integer, found the number 50.0");
  EXPECT_EQ(read_as("text", json{{"k", nullptr}}, app).error(),
            "invalid argument \"k\" of command setting_get: expected a string, found null");
  // Arguments that are not an object read as an empty one.
  EXPECT_EQ(read_as("text", json::array({"k"}), app).error(),
            "invalid argument \"k\" of command setting_get: the required key is missing");
}

struct Marker {
  int value = 7;
};

TEST(CommandArgs, RunReadsInOrderAndStopsAtTheFirstFailure) {
  fw::fake::FakeApp app;
  int body_runs = 0;
  auto body = [&](fw::App&, Marker& marker, std::int64_t a, const std::string& b) {
    ++body_runs;
    return std::to_string(marker.value + a) + b;
  };
  auto call = [&](const json& args) {
    CallContext ctx{app, Command::entry_synced, args};
    return run(ctx, body, arg::AppHandle{}, arg::State<Marker>{"marker"}, arg::Integer{"a"}, arg::Text{"b"});
  };

  // The injected state comes first: with it missing, the bad arguments after it are not looked at.
  auto no_state = call(json{{"a", "x"}});
  EXPECT_EQ(no_state.error(), "command entry_synced needs the state \"marker\", which is not registered");
  app.manage(std::make_shared<Marker>());

  // Both arguments are wrong: the first in the table's order is reported.
  auto both_wrong = call(json{{"b", 1}, {"a", "x"}});
  EXPECT_NE(both_wrong.error().find("\"a\""), std::string::npos) << both_wrong.error();
  auto second_wrong = call(json{{"a", 1}, {"b", 1}});
  EXPECT_NE(second_wrong.error().find("\"b\""), std::string::npos) << second_wrong.error();
  EXPECT_EQ(body_runs, 0);

  auto ok = call(json{{"a", 3}, {"b", "!"}, {"unknown", {1, 2}}});
  ASSERT_TRUE(ok.ok()) << ok.error();
  EXPECT_EQ(*ok, "10!");
  EXPECT_EQ(body_runs, 1);
}

TEST(CommandArgs, BodyResultsBecomeAnswersOrRejections) {
  fw::fake::FakeApp app;
  json args = json::object();
  CallContext ctx{app, Command::sync_cursor, args};
  EXPECT_EQ(*run(ctx, [] {}), nullptr);
  EXPECT_EQ(*run(ctx, [] { return Status{}; }), nullptr);
  EXPECT_EQ(*run(ctx, [] { return std::optional<std::string>{}; }), nullptr);
  EXPECT_EQ(*run(ctx, [] { return Result<std::optional<std::string>>(std::optional<std::string>("c")); }), "c");
  EXPECT_EQ(run(ctx, [] { return Status(fail("The local store is unavailable.")); }).error(),
            "The local store is unavailable.");
  EXPECT_EQ(run(ctx, [] { return Result<int>(fail("UNIQUE constraint failed: entries.user_id")); }).error(),
            "UNIQUE constraint failed: entries.user_id");
  EXPECT_EQ(run(ctx, [] { return std::vector<std::string>{"a", "b"}; })->dump(), R"(["a","b"])");
}

}  // namespace
}  // namespace tt::commands
