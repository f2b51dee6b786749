#include "src/bridge/tab_records.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/clock.h"
#include "tests/bridge/support.h"

namespace tt::bridge {
namespace {

class TabRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = db::open(dir_.path() / "time.sqlite");
    ASSERT_TRUE(opened) << opened.error();
    db_ = std::make_unique<db::Db>(std::move(*opened));
  }
  std::optional<std::string> stored(std::string_view key) {
    return db_->with([&](db::Connection& c) { return db::meta_get(c, key); }).value();
  }
  void store(std::string_view key, const std::string& value) {
    ASSERT_TRUE(db_->with([&](db::Connection& c) { return db::meta_set(c, key, value); }));
  }
  void poison() {
    (void)db_->with([](db::Connection&) -> Status { throw std::runtime_error("holder failed"); });
  }

  testing::TempDir dir_;
  std::unique_ptr<db::Db> db_;
};

TEST_F(TabRecords, RecordTextsAreCompactWithSortedKeys) {
  EXPECT_EQ(tab_record("u", "t", "a", 5), R"({"app_key":"a","at":5,"title":"t","url":"u"})");
  EXPECT_EQ(tab_record("u", "t", "a", 5).size(), 44u);
  EXPECT_EQ(tab_record("", "", "", 0), R"({"app_key":"","at":0,"title":"","url":""})");
  EXPECT_EQ(tab_record("https://x/é?q=\"1\"\\", "a\nb\x01", "k", 7),
            "{\"app_key\":\"k\",\"at\":7,\"title\":\"a\\nb\\u0001\",\"url\":\"https://x/é?q=\\\"1\\\"\\\\\"}");
  EXPECT_EQ(tab_record("\xff", "", "", 1), "{\"app_key\":\"\",\"at\":1,\"title\":\"\",\"url\":\"\xef\xbf\xbd\"}");
  EXPECT_EQ(tabs_record(Json::parse(R"([{"title":"T","origin":"https://a"},"s",3])"), "b", 9),
            R"({"app_key":"b","at":9,"tabs":[{"origin":"https://a","title":"T"},"s",3]})");
  EXPECT_EQ(tabs_record(Json::array(), "", 1), R"({"app_key":"","at":1,"tabs":[]})");
}

TEST_F(TabRecords, WritesReplaceTheWholeRecordStampedWithTheClock) {
  auto write = [&](auto&& op) { ASSERT_TRUE(db_->with(op)); };
  write([](db::Connection& c) { return write_tab(c, "https://a/", "A", "com.google.Chrome"); });
  const auto before = unix_now();
  write([](db::Connection& c) { return write_tab(c, "", "", ""); });
  auto tab = Json::parse(*stored(kTabKey));
  EXPECT_EQ(tab["url"], "");
  EXPECT_EQ(tab["title"], "");
  EXPECT_EQ(tab["app_key"], "");
  EXPECT_GE(tab["at"].get<std::int64_t>(), before);
  EXPECT_LE(tab["at"].get<std::int64_t>(), unix_now());

  write([](db::Connection& c) { return write_tabs(c, Json::array(), "x"); });
  EXPECT_EQ(open_tabs_answer(stored(kTabsKey), unix_now()), Json::array());
  EXPECT_EQ(Json::parse(*stored(kTabKey))["app_key"], "") << "one record leaves the other alone";
}

TEST_F(TabRecords, OpenTabsAnswerOnlyWhileFresh) {
  const std::int64_t now = 1'700'000'000;
  const Json tabs = Json::parse(R"([{"origin":"https://a","title":"A"}])");
  auto record = [&](const std::string& at, const std::string& tabs_text = R"([{"origin":"https://a","title":"A"}])") {
    return std::optional<std::string>(R"({"app_key":"k","at":)" + at + R"(,"tabs":)" + tabs_text + "}");
  };
  struct {
    const char* name;
    std::optional<std::string> stored;
    Json answer;
  } cases[] = {
      {"1800 s old", record(std::to_string(now - 1800)), tabs},
      {"1801 s old", record(std::to_string(now - 1801)), Json::array()},
      {"60 s ahead", record(std::to_string(now + 60)), tabs},
      {"61 s ahead", record(std::to_string(now + 61)), Json::array()},
      {"far in the future", record("9223372036854775807"), Json::array()},
      {"negative at far in the past", record("-9223372036854775808"), Json::array()},
      {"at as a string", record("\"" + std::to_string(now) + "\""), Json::array()},
      {"at with a fraction", record(std::to_string(now) + ".0"), Json::array()},
      {"at with an exponent", record("17e8"), Json::array()},
      {"at above the signed range", record("9223372036854775808"), Json::array()},
      {"tabs an object", record(std::to_string(now), R"({"a":1})"), Json::array()},
      {"tabs of strings", record(std::to_string(now), R"(["x","y"])"), Json::parse(R"(["x","y"])")},
      {"no at", std::optional<std::string>(R"({"tabs":[1]})"), Json::array()},
      {"not json", std::optional<std::string>("{"), Json::array()},
      {"an array", std::optional<std::string>("[1]"), Json::array()},
      {"no row", std::nullopt, Json::array()},
  };
  for (const auto& c : cases) EXPECT_EQ(open_tabs_answer(c.stored, now), c.answer) << c.name;
  EXPECT_EQ(open_tabs_answer(record("0"), 1800), tabs) << "ages near the epoch still count";
}

TEST_F(TabRecords, LastTabAnswersAnyParsedValueWhateverItsAge) {
  struct {
    std::optional<std::string> stored;
    Json answer;
  } cases[] = {
      {std::nullopt, nullptr},
      {"", nullptr},
      {"not json", nullptr},
      {"[1,2]", Json::parse("[1,2]")},
      {" 7 ", 7},
      {R"({"app_key":"k","at":1,"title":"t","url":"u"})",
       Json::parse(R"({"app_key":"k","at":1,"title":"t","url":"u"})")},
  };
  for (const auto& c : cases) EXPECT_EQ(last_tab_answer(c.stored), c.answer) << c.stored.value_or("<none>");
}

TEST_F(TabRecords, CommandsReadTheStoredRecords) {
  EXPECT_EQ(bridge_last_tab(*db_).value(), nullptr);
  EXPECT_EQ(bridge_open_tabs(*db_).value(), Json::array());
  ASSERT_TRUE(db_->with([](db::Connection& c) { return write_tab(c, "https://a/", "A", "k"); }));
  ASSERT_TRUE(db_->with([](db::Connection& c) { return write_tabs(c, Json::parse(R"([{"origin":"o"}])"), "k"); }));
  EXPECT_EQ(bridge_last_tab(*db_).value()["url"], "https://a/");
  EXPECT_EQ(bridge_open_tabs(*db_).value(), Json::parse(R"([{"origin":"o"}])"));
  store(kTabKey, R"({"app_key":"k","at":86400,"title":"old","url":"u"})");
  EXPECT_EQ(bridge_last_tab(*db_).value()["title"], "old");
}

TEST_F(TabRecords, AnUnavailableStoreFailsBothCommandsAndKeepsTheRecords) {
  store(kTabKey, "kept");
  poison();
  for (auto command : {bridge_last_tab, bridge_open_tabs}) {
    auto answer = command(*db_);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "The local store is unavailable.");
  }
}

}  // namespace
}  // namespace tt::bridge
