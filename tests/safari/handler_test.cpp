#include "safari/handler.h"
#include "safari/request.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/fake/shared_signal_fake.h"
#include "platform/shared_defaults.h"
#include "tests/bridge/support.h"

namespace tt::safari {
namespace {

namespace fs = std::filesystem;
using bridge::testing::ScopedHome;
using bridge::testing::TempDir;

const Json kAnswer = Json::parse(R"([{"userInfo":{"message":{"ok":true}}}])");
const char* kSuite = "R8K2TQ7MZD.group.ai.morvik.tovarin.time";

Json request(const Json& message) { return {{"inputItems", Json::array({{{"userInfo", {{"message", message}}}}})}}; }

class Handler : public ::testing::Test {
 protected:
  void SetUp() override { platform::fake::clear_posted_signals(); }

  // The request as the extension process reads it from its input.
  Json run(const Json& context) {
    SafariWebExtensionHandler handler(
        {[this] { return clock_; }, [this](const std::string& l) { logged_.push_back(l); },
         platform::fake::post_shared_signal});
    const std::string text = context.dump();
    return handler.begin_request(read_request(text).value());
  }
  std::optional<Json> record(const char* key) {
    auto defaults = platform::open_shared_defaults(kSuite);
    return defaults ? defaults->dictionary(key) : std::nullopt;
  }
  fs::path group_folder() const { return dir_.path() / ".local/share" / kSuite; }

  TempDir dir_;
  ScopedHome home_{dir_.path().string()};
  double clock_ = 1700000000.75;
  std::vector<std::string> logged_;
};

TEST_F(Handler, ATabMessageStoresActiveTabAndPostsTabChanged) {
  EXPECT_EQ(run(request({{"type", "tab"}})), kAnswer);
  EXPECT_EQ(record("activeTab"), Json::parse(R"({"at":1700000000,"browser":"safari","title":"","url":""})"));
  EXPECT_EQ(platform::fake::posted_signals(), std::vector<std::string>{"ai.morvik.tovarin.time.tab-changed"});
  EXPECT_FALSE(record("openTabs")) << "the other record is untouched";

  run(request({{"type", "tab"}, {"url", "https://a/"}, {"title", "A"}, {"browser", ""}, {"at", 5}}));
  EXPECT_EQ(record("activeTab"), Json::parse(R"({"at":1700000000,"browser":"","title":"A","url":"https://a/"})"));
  run(request({{"type", "tab"}, {"url", 3}, {"title", {1}}, {"browser", 7}}));
  EXPECT_EQ(record("activeTab"), Json::parse(R"({"at":1700000000,"browser":"safari","title":"","url":""})"));
  EXPECT_TRUE(logged_.empty());
}

TEST_F(Handler, ATabsMessageStoresItsItemsOnlyWhenAllAreDictionaries) {
  struct {
    Json tabs;  // null: no "tabs" member
    Json stored;
  } cases[] = {
      {Json::parse(R"([{"origin":"https://a","title":"A","x":[1]},{"id":2}])"),
       Json::parse(R"([{"origin":"https://a","title":"A","x":[1]},{"id":2}])")},
      {Json::parse(R"([{"origin":"https://a"},"b"])"), Json::array()},
      {"not a list", Json::array()},
      {nullptr, Json::array()},
  };
  run(request({{"type", "tab"}, {"url", "u"}}));
  for (const auto& c : cases) {
    platform::fake::clear_posted_signals();
    Json message = {{"type", "tabs"}};
    if (!c.tabs.is_null()) message["tabs"] = c.tabs;
    EXPECT_EQ(run(request(message)), kAnswer);
    EXPECT_EQ(record("openTabs"), Json({{"at", 1700000000}, {"browser", "safari"}, {"tabs", c.stored}})) << c.tabs;
    EXPECT_EQ(platform::fake::posted_signals(), std::vector<std::string>{"ai.morvik.tovarin.time.tabs-changed"});
  }
  EXPECT_EQ((*record("activeTab"))["url"], "u") << "the other record is untouched";
}

TEST_F(Handler, RequestsWithoutAUsableMessageStoreNothingAndAreAnsweredAllTheSame) {
  const Json contexts[] = {
      nullptr,
      Json::object(),
      {{"inputItems", Json::array()}},
      {{"inputItems", {"not an item"}}},
      {{"inputItems", {Json::object()}}},
      {{"inputItems", {{{"userInfo", "x"}}}}},
      {{"inputItems", {{{"userInfo", {{"other", {{"type", "tab"}}}}}}}}},
      request("tab"),
      request({{"type", "tab"}}).at("inputItems").front(),
      request({{"type", "Tab"}}),
      request({{"type", "ping"}}),
      request({{"type", 1}}),
      request(Json::object()),
      {{"inputItems", {"first is no item", {{"userInfo", {{"message", {{"type", "tab"}}}}}}}}},
  };
  for (const auto& context : contexts) EXPECT_EQ(run(context), kAnswer) << context;
  EXPECT_FALSE(fs::exists(group_folder()));
  EXPECT_TRUE(platform::fake::posted_signals().empty());
  EXPECT_TRUE(logged_.empty());
}

TEST_F(Handler, AnUnavailableGroupIsLoggedOnceAndNothingIsPosted) {
  ScopedHome none(std::nullopt);
  EXPECT_EQ(run(request({{"type", "tabs"}})), kAnswer);
  EXPECT_EQ(logged_, std::vector<std::string>{
                         "Tovarin Time: App Group R8K2TQ7MZD.group.ai.morvik.tovarin.time is not available"});
  EXPECT_TRUE(platform::fake::posted_signals().empty());
  logged_.clear();
  run(request({{"type", "ping"}}));
  EXPECT_TRUE(logged_.empty()) << "other types open nothing";
}

TEST_F(Handler, TheClockIsTruncatedTowardZero) {
  for (double clock : {1.999, 1700000000.0, -0.5}) {
    clock_ = clock;
    run(request({{"type", "tab"}}));
    EXPECT_EQ((*record("activeTab"))["at"], static_cast<std::int64_t>(clock)) << clock;
  }
}

TEST_F(Handler, RecordsAreWholeFilesOfTheUserAlone) {
  run(request({{"type", "tab"}, {"url", "https://a/"}}));
  EXPECT_EQ(fs::status(group_folder()).permissions() & fs::perms::all, fs::perms::owner_all);
  std::vector<std::string> files;
  for (auto& e : fs::directory_iterator(group_folder())) files.push_back(e.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"activeTab.json"});
  std::ifstream in(group_folder() / "activeTab.json");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
            R"({"at":1700000000,"browser":"safari","title":"","url":"https://a/"})");
}

}  // namespace
}  // namespace tt::safari
