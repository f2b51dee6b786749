// Drives the built executable as a browser drives its native-messaging host.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "src/bridge/host_mode.h"
#include "src/bridge/tab_records.h"
#include "tests/bridge/support.h"

namespace tt::bridge {
namespace {

namespace fs = std::filesystem;
using testing::frame;
using testing::frames;
using testing::ProcessRun;
using testing::ProcessSpec;
using testing::run_process;
using testing::TempDir;

const std::string kPing = R"({"type":"ping"})";
const std::string kPong = R"({"app":"tovarin-time","ok":true})";

ProcessRun run_host_with(const std::string& input, std::optional<std::string> home,
                         std::vector<std::string> args = {"--nm-host"}, bool close_output = false) {
  ProcessSpec spec;
  spec.program = TOVARIN_TIME_BINARY;
  spec.argv = {TOVARIN_TIME_BINARY};
  spec.argv.insert(spec.argv.end(), args.begin(), args.end());
  if (home) spec.env.push_back("HOME=" + *home);
  spec.input = input;
  spec.close_output = close_output;
  return run_process(spec);
}

std::string le32(std::uint32_t n) { return std::string(reinterpret_cast<const char*>(&n), 4); }

fs::path store_file(const TempDir& home) { return home.path() / ".local/share/ai.morvik.tovarin.time/time.sqlite"; }

std::optional<std::string> stored(const TempDir& home, std::string_view key) {
  auto connection = db::open(store_file(home));
  if (!connection) return std::nullopt;
  return db::meta_get(*connection, key).value();
}

TEST(HostMode, ArgumentsChooseTheMode) {
  struct {
    std::vector<std::string> args;
    bool host;
  } cases[] = {
      {{}, false},
      {{"--nm-host"}, true},
      {{"--NM-HOST"}, false},
      {{"--nm-host "}, false},
      {{"chrome-extension://"}, true},
      {{"chrome-extension://abkdmpfocgnhiejlpkbdamcfoghniejl/"}, true},
      {{"xchrome-extension://abc/"}, false},
      {{"moz-extension://1234/"}, true},
      {{"Moz-extension://1234/"}, false},
      {{"--parent-window=0"}, true},
      {{"--parent-window"}, false},
      {{"/home/u/.mozilla/native-messaging-hosts/ai.morvik.tovarin_time.json", "tovarin-time@morvik.ai"}, true},
      {{"ai.morvik.tovarin_time.json"}, true},
      {{"/x/ai.morvik.tovarin_time.JSON"}, false},
      {{"/x/ai.morvik.tovarin_time.json "}, false},
      {{"--automation", "--nm-host"}, true},
      {{"tovarin-time://entry?day=2024-01-01"}, false},
      {{"tovarin-time://entry?day=2024-01-01&seconds=1&notes=ai.morvik.tovarin_time.json"}, false},
      {{"Tovarin-Time://entry?notes=--nm-host&x=ai.morvik.tovarin_time.json"}, false},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += "[" + a + "]";
    EXPECT_EQ(is_host_invocation(c.args), c.host) << shown;
    if (!c.host) continue;
    // The built program in the same mode answers a ping.
    auto run = run_host_with(frame(kPing), std::nullopt, c.args);
    EXPECT_EQ(run.status, 0) << shown;
    EXPECT_EQ(frames(run.output), std::vector<std::string>{kPong}) << shown;
  }
}

TEST(HostLoop, FramingAndExitStatuses) {
  struct {
    const char* name;
    std::string input;
    int status;
    std::vector<std::string> replies;
  } cases[] = {
      {"empty input", "", 0, {}},
      {"three bytes of a length", std::string("\x0f\x00\x00", 3), 0, {}},
      {"a body cut short", le32(20) + "{\"type\":", 0, {}},
      {"a length shorter than its body", le32(5) + kPing + frame(kPing), 1, {}},
      {"a length longer than its body", le32(40) + kPing + frame(kPing), 0, {}},
      {"length 0 ends at once", le32(0) + frame(kPing), 1, {}},
      {"length above the limit", le32(65537) + std::string(65537, ' '), 1, {}},
      {"length far above the limit", le32(0xffffffffu) + frame(kPing), 1, {}},
      {"a ping of exactly 65536 bytes", frame(kPing + std::string(65536 - kPing.size(), ' ')), 0, {kPong}},
      {"frames before an invalid length are answered", frame(kPing) + frame(kPing) + le32(0), 1, {kPong, kPong}},
      {"a ping with further keys", frame(R"({"x":[1,2],"type":"ping","url":5})"), 0, {kPong}},
  };
  for (const auto& c : cases) {
    auto run = run_host_with(c.input, std::nullopt);
    EXPECT_EQ(run.status, c.status) << c.name;
    EXPECT_EQ(frames(run.output), c.replies) << c.name;
  }
}

TEST(HostLoop, RepliesGoOutAsNativeOrderLengthAndCompactJson) {
  TempDir home;
  auto run = run_host_with(frame(R"({"type":"tab","url":"u"})") + frame(kPing), home.path().string());
  EXPECT_EQ(run.output,
            std::string("\x0b\x00\x00\x00", 4) + R"({"ok":true})" + std::string("\x20\x00\x00\x00", 4) + kPong);
}

TEST(HostLoop, MessagesThatGetNoReplyAreDroppedAndTheNextFrameIsHandled) {
  const std::string dropped[] = {
      "[1,2]",
      R"("ping")",
      "{}",
      R"({"type":7})",
      R"({"type":"Ping"})",
      R"({"type":"pong"})",
      R"({"type":"ping"} x)",
      R"({"type":"ping"}{"type":"ping"})",
      "{\"type\":\"tab\",\"url\":\"\xff\"}",
      R"({"type":"tab","url":"\udc00"})",
      R"({"type":"ping","type":"tab"})",
      R"({"type":"tabs","tabs":[{"origin":"a","origin":"b"}]})",
      R"({"type":"tab","tabs":)" + std::string(127, '[') + std::string(127, ']') + "}",
      std::string("{\"type\":\"ping\"}\0", 16),
      "\xEF\xBB\xBF" R"({"type":"tab","url":"u"})",
      "not json",
  };
  TempDir home;
  std::string input;
  for (const auto& body : dropped) input += frame(body) + frame(kPing);
  auto run = run_host_with(input, home.path().string());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(frames(run.output), std::vector<std::string>(std::size(dropped), kPong));
  EXPECT_FALSE(stored(home, kTabKey)) << "no dropped frame wrote a record";
  EXPECT_FALSE(stored(home, kTabsKey));
}

TEST(HostLoop, DeepestAcceptedNestingStillWritesTheRecord) {
  TempDir home;
  auto tabs = std::string(126, '[') + std::string(126, ']');
  auto run = run_host_with(frame(R"({"type":"tabs","tabs":)" + tabs + "}"), home.path().string());
  EXPECT_EQ(frames(run.output), std::vector<std::string>{R"({"ok":true})"});
  EXPECT_EQ(Json::parse(*stored(home, kTabsKey))["tabs"].dump(), tabs);
}

TEST(HostLoop, TabReportsBecomeTheStoreRecords) {
  TempDir home;
  const std::string input =
      frame(R"({"type":"tab","url":"https://a/x","title":"A","browser":"edge"})") +
      frame(R"({"type":"tabs","tabs":[{"origin":"https://a","title":"A"},3],"browser":"firefox"})");
  auto run = run_host_with(input, home.path().string());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(frames(run.output), (std::vector<std::string>{R"({"ok":true})", R"({"ok":true})"}));
  auto tab = Json::parse(*stored(home, kTabKey));
  EXPECT_EQ(tab["url"], "https://a/x");
  EXPECT_EQ(tab["title"], "A");
  EXPECT_EQ(tab["app_key"], "com.microsoft.edgemac");
  auto tabs = Json::parse(*stored(home, kTabsKey));
  EXPECT_EQ(tabs["tabs"].dump(), R"([{"origin":"https://a","title":"A"},3])");
  EXPECT_EQ(tabs["app_key"], "org.mozilla.firefox");
}

TEST(HostLoop, MissingAndMistypedFieldsTakeTheirEmptyForms) {
  struct {
    std::string message;
    std::string key;
    Json expect;  // members of the stored record that must match
  } cases[] = {
      {R"({"type":"tab"})", "browser_tab", {{"url", ""}, {"title", ""}, {"app_key", ""}}},
      {R"({"type":"tab","url":1,"title":null,"browser":"Edge"})",
       "browser_tab",
       {{"url", ""}, {"title", ""}, {"app_key", ""}}},
      {R"({"type":"tab","url":"u","browser":["edge"]})", "browser_tab", {{"url", "u"}, {"app_key", ""}}},
      {R"({"type":"tabs","tabs":"abc"})", "browser_tabs", {{"tabs", Json::array()}, {"app_key", ""}}},
      {R"({"type":"tabs"})", "browser_tabs", {{"tabs", Json::array()}}},
      {R"({"type":"tabs","tabs":{"a":1}})", "browser_tabs", {{"tabs", Json::array()}}},
  };
  for (const auto& c : cases) {
    TempDir home;
    auto run = run_host_with(frame(c.message), home.path().string());
    ASSERT_EQ(frames(run.output), std::vector<std::string>{R"({"ok":true})"}) << c.message;
    auto record = Json::parse(*stored(home, c.key));
    for (const auto& [member, value] : c.expect.items()) EXPECT_EQ(record[member], value) << c.message << " " << member;
  }
}

TEST(HostLoop, WithoutAStoreEveryReportIsRefusedAndPingsStillAnswer) {
  for (std::optional<std::string> home : {std::optional<std::string>(), std::optional<std::string>("")}) {
    auto run = run_host_with(frame(R"({"type":"tab","url":"u"})") + frame(R"({"type":"tabs"})") + frame(kPing), home);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(frames(run.output), (std::vector<std::string>{R"({"ok":false})", R"({"ok":false})", kPong}));
  }
  TempDir blocked;
  std::ofstream(blocked.path() / ".local") << "a file where a folder must be";
  auto run = run_host_with(frame(R"({"type":"tab"})"), blocked.path().string());
  EXPECT_EQ(frames(run.output), std::vector<std::string>{R"({"ok":false})"});
}

TEST(HostLoop, PingsAloneNeverTouchTheStore) {
  TempDir home;
  auto run = run_host_with(frame(kPing) + frame(kPing), home.path().string());
  EXPECT_EQ(frames(run.output).size(), 2u);
  EXPECT_TRUE(fs::is_empty(home.path())) << "no database file and no folder";
}

TEST(HostLoop, AClosedOutputLeavesTheHostReadingUntilInputEnds) {
  TempDir home;
  auto run = run_host_with(frame(kPing) + frame(R"({"type":"tab","url":"after"})"), home.path().string(), {"--nm-host"},
                           /*close_output=*/true);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Json::parse(*stored(home, kTabKey))["url"], "after");
}

TEST(HostLoop, TheHostSwitchesTheStoreToWriteAheadLogging) {
  TempDir home;
  run_host_with(frame(R"({"type":"tab"})"), home.path().string());
  auto connection = db::open(store_file(home));
  ASSERT_TRUE(connection);
  auto mode = connection->prepare("PRAGMA journal_mode");
  ASSERT_TRUE(mode);
  ASSERT_TRUE(mode->step().value());
  EXPECT_EQ(mode->text(0).value(), "wal");
}

TEST(HostLoop, AppKeyComesFromTheParentBrowserElseTheNamedRow) {
  const Json edge = {{"browser", "edge"}};
  EXPECT_EQ(report_app_key(std::string("com.google.Chrome"), Json{{"browser", "firefox"}}), "com.google.Chrome");
  EXPECT_EQ(report_app_key(std::nullopt, edge), "com.microsoft.edgemac");
  for (const Json& message : {Json{{"browser", "EDGE"}}, Json::object(), Json{{"browser", 3}}})
    EXPECT_EQ(report_app_key(std::nullopt, message), "") << message.dump();
  EXPECT_FALSE(parent_app_key()) << "a test runner is no browser";
}

}  // namespace
}  // namespace tt::bridge
