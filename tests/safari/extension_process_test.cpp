// The built extension process: one request on standard input, the answer on standard output.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <fstream>

#include "platform/shared_defaults.h"
#include "tests/bridge/support.h"

namespace tt::safari {
namespace {

namespace fs = std::filesystem;
using bridge::testing::ProcessSpec;
using bridge::testing::run_process;
using bridge::testing::TempDir;
using Json = nlohmann::json;

const std::string kAnswer = "[{\"userInfo\":{\"message\":{\"ok\":true}}}]\n";

bridge::testing::ProcessRun run_extension(const std::string& input, const TempDir& home) {
  ProcessSpec spec;
  spec.program = SAFARI_EXTENSION_BINARY;
  spec.argv = {SAFARI_EXTENSION_BINARY};
  spec.env = {"HOME=" + home.path().string()};
  spec.input = input;
  return run_process(spec);
}

std::string stored(const TempDir& home, const char* key) {
  std::ifstream in(home.path() / ".local/share/R8K2TQ7MZD.group.ai.morvik.tovarin.time" / (std::string(key) + ".json"));
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ExtensionProcess, StoresTheRequestedRecordAndAnswers) {
  TempDir home;
  auto run = run_extension(
      R"({"inputItems":[{"userInfo":{"message":{"type":"tabs","browser":"safari","tabs":[{"origin":"https://a","title":"A"}]}}}]})",
      home);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, kAnswer);
  auto record = Json::parse(stored(home, "openTabs"));
  EXPECT_EQ(record["tabs"], Json::parse(R"([{"origin":"https://a","title":"A"}])"));
  EXPECT_TRUE(record["at"].is_number_integer());
}

TEST(ExtensionProcess, InputThatIsNoRequestIsAnsweredAndStoresNothing) {
  const std::string inputs[] = {
      "",
      "not json",
      R"({"inputItems":[{"userInfo":{"message":{"type":"tab","type":"tab"}}}]})",
      "{\"inputItems\":[{\"userInfo\":{\"message\":{\"type\":\"tab\",\"url\":\"\xff\"}}}]}",
      R"({"inputItems":[{"userInfo":{"message":{"type":"tab"}}}]} trailing)",
      "\xEF\xBB\xBF" R"({"inputItems":[{"userInfo":{"message":{"type":"tab"}}}]})",
  };
  TempDir home;
  for (const auto& input : inputs) {
    auto run = run_extension(input, home);
    EXPECT_EQ(run.status, 0) << input;
    EXPECT_EQ(run.output, kAnswer) << input;
  }
  EXPECT_FALSE(fs::exists(home.path() / ".local"));
}

// The largest request, all empty items: the process stays within a few times its input, and the
// items reach the record as they came.
TEST(ExtensionProcess, AHugeRequestCostsAFewTimesItsSize) {
  const std::string head = R"({"inputItems":[{"userInfo":{"message":{"type":"tabs","tabs":[{})";
  const std::string tail = "]}}}]}";
  std::string input = head;
  std::size_t items = 1;
  while (input.size() + 3 + tail.size() <= (16u << 20)) {
    input += ",{}";
    ++items;
  }
  input += tail;
  TempDir home;
  auto run = run_extension(input, home);
  rusage children{};
  ::getrusage(RUSAGE_CHILDREN, &children);
  EXPECT_EQ(run.output, kAnswer);
  EXPECT_LT(children.ru_maxrss, 6 * 16 * 1024) << "kilobytes at the peak for a 16 MiB request";
  auto record = Json::parse(stored(home, "openTabs"));
  EXPECT_EQ(record["tabs"].size(), items);
}

}  // namespace
}  // namespace tt::safari
