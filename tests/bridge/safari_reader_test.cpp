#include "src/bridge/safari_reader.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <stdexcept>

#include "core/clock.h"
#include "framework/fake/fake_app.h"
#include "platform/shared_defaults.h"
#include "platform/fake/sensing_fake.h"
#include "platform/fake/shared_signal_fake.h"
#include "src/bridge/safari_group.h"
#include "src/bridge/tab_records.h"
#include "tests/bridge/support.h"

namespace tt::bridge::safari {
namespace {

using testing::ScopedHome;
using testing::TempDir;

// One registration for the whole test program: observers live as long as the process.
fw::fake::FakeApp& watched_app() {
  static fw::fake::FakeApp* app = [] {
    auto* a = new fw::fake::FakeApp();
    watch(*a, platform::fake::backends());
    return a;
  }();
  return *app;
}

class SafariReader : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = db::open(dir_.path() / "store/time.sqlite");
    ASSERT_TRUE(opened) << opened.error();
    db_ = std::make_shared<db::Db>(std::move(*opened));
    app_.manage(db_);
  }
  void put(std::string_view key, const std::string& json) {
    ASSERT_TRUE(platform::open_shared_defaults(kSuite)->set(key, Json::parse(json)));
  }
  std::optional<Json> record(std::string_view key) {
    auto text = db_->with([&](db::Connection& c) { return db::meta_get(c, key); }).value();
    if (!text) return std::nullopt;
    return Json::parse(*text);
  }

  TempDir dir_;
  ScopedHome home_{dir_.path().string()};
  fw::fake::FakeApp app_;
  std::shared_ptr<db::Db> db_;
};

TEST_F(SafariReader, TheFrontTabBecomesTheTabRecordWithSafarisKeyAndOurClock) {
  put(kActiveTabKey, R"({"url":"https://a/x","title":"A","browser":"chrome","at":5})");
  const auto before = unix_now();
  on_change(&app_);
  auto tab = record(kTabKey);
  ASSERT_TRUE(tab);
  EXPECT_EQ((*tab)["url"], "https://a/x");
  EXPECT_EQ((*tab)["title"], "A");
  EXPECT_EQ((*tab)["app_key"], "com.apple.Safari");
  EXPECT_GE((*tab)["at"].get<std::int64_t>(), before);

  put(kActiveTabKey, R"({"url":1,"title":{"a":1}})");
  on_change(&app_);
  EXPECT_EQ((*record(kTabKey))["url"], "");
  EXPECT_EQ((*record(kTabKey))["title"], "");
}

TEST_F(SafariReader, OpenTabsKeepOriginAndTitleOfItemsWithAnOrigin) {
  put(kOpenTabsKey, R"({"tabs":[{"origin":"https://a","title":"A","id":3},{"origin":""},{"title":"no origin"},"s",)"
                    R"({"origin":7},{"origin":"https://b"}],"browser":"safari"})");
  on_tabs_change(&app_);
  EXPECT_EQ((*record(kTabsKey))["tabs"],
            Json::parse(R"([{"origin":"https://a","title":"A"},{"origin":"https://b","title":""}])"));
  EXPECT_EQ((*record(kTabsKey))["app_key"], "com.apple.Safari");

  put(kOpenTabsKey, R"({"tabs":[{"title":"none kept"}]})");
  on_tabs_change(&app_);
  EXPECT_EQ((*record(kTabsKey))["tabs"], Json::array()) << "an empty list replaces the previous one";
}

TEST_F(SafariReader, MissingOrMisshapenReportsWriteNothing) {
  on_change(&app_);
  on_tabs_change(&app_);
  EXPECT_FALSE(record(kTabKey));
  EXPECT_FALSE(record(kTabsKey));

  put(kOpenTabsKey, R"({"tabs":[{"origin":"https://a"}]})");
  on_tabs_change(&app_);
  for (const char* report : {R"({"tabs":"https://b"})", R"({"browser":"safari"})"}) {
    put(kOpenTabsKey, report);
    on_tabs_change(&app_);
    EXPECT_EQ((*record(kTabsKey))["tabs"], Json::parse(R"([{"origin":"https://a","title":""}])")) << report;
  }
  on_change(nullptr);
  on_tabs_change(nullptr);
}

TEST_F(SafariReader, NoStoreOrAnUnavailableStoreWritesNothing) {
  put(kActiveTabKey, R"({"url":"u"})");
  fw::fake::FakeApp bare;
  on_change(&bare);
  (void)db_->with([](db::Connection&) -> Status { throw std::runtime_error("holder failed"); });
  on_change(&app_);
  ScopedHome none(std::nullopt);
  on_change(&app_);
  auto other = db::open(dir_.path() / "store/time.sqlite");
  ASSERT_TRUE(other);
  EXPECT_FALSE(db::meta_get(*other, kTabKey).value());
}

TEST_F(SafariReader, EachNotificationWritesTheRecordAgain) {
  auto& app = watched_app();
  app.manage(db_);
  put(kActiveTabKey, R"({"url":"https://a/","title":"A"})");
  platform::fake::post_shared_signal(kTabChanged);
  ASSERT_TRUE(record(kTabKey));
  ASSERT_TRUE(db_->with([](db::Connection& c) { return db::meta_set(c, kTabKey, "replaced"); }));
  platform::fake::post_shared_signal(kTabChanged);
  EXPECT_EQ((*record(kTabKey))["url"], "https://a/");

  put(kOpenTabsKey, R"({"tabs":[{"origin":"https://o","title":"O"}]})");
  platform::fake::post_shared_signal(kTabsChanged);
  EXPECT_EQ((*record(kTabsKey))["tabs"].size(), 1u);
}

// The extension may report millions of items; the application keeps only their origins and titles.
TEST_F(SafariReader, AHugeReportIsReadInMemoryBoundedByWhatIsKept) {
  std::string record = R"({"at":1,"browser":"safari","tabs":[{"origin":"https://a","title":"A","x":[1,{"origin":"no"}]})";
  while (record.size() < (16u << 20) - 64) record += ",{}";
  record += R"(,{"origin":"https://b","title":7},{"title":"no origin"}]})";
  ASSERT_TRUE(platform::open_shared_defaults(kSuite)->set_text(kOpenTabsKey, record));
  rusage before{};
  ::getrusage(RUSAGE_SELF, &before);
  auto tabs = read_tabs();
  rusage after{};
  ::getrusage(RUSAGE_SELF, &after);
  ASSERT_TRUE(tabs);
  EXPECT_EQ(*tabs, Json::parse(R"([{"origin":"https://a","title":"A"},{"origin":"https://b","title":""}])"));
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 4 * 16 * 1024) << "kilobytes beyond the record's text";
}

}  // namespace
}  // namespace tt::bridge::safari
