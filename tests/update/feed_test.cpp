// The release feed: addresses, manifests good and bad, and which versions are offered.
#include <gtest/gtest.h>

#include "src/update/feed.h"
#include "src/update/semver.h"

namespace tt::update {
namespace {

// With this platform a manifest is searched for linux-x86_64-app first and for linux-x86_64 after
// it.
const Platform kApp{"linux", "x86_64", "app"};

TEST(Feed, AddressFillsPlaceholdersEncodedAndPlain) {
  EXPECT_EQ(feed_url("https://h/api/desktop/updates/{{target}}/{{arch}}/{{current_version}}?bundle={{bundle_type}}",
                     "1.0.45", kApp),
            "https://h/api/desktop/updates/linux/x86_64/1.0.45?bundle=app");
  // A template whose braces arrive percent-encoded is filled as well. The inserted value is
  // encoded in turn: the plus sign becomes %2B and the space %20, so the version stays one path
  // segment with its meaning intact.
  EXPECT_EQ(feed_url("https://h/u/%7B%7Btarget%7D%7D/%7B%7Bcurrent_version%7D%7D", "1.0.45+b 1", kApp),
            "https://h/u/linux/1.0.45%2Bb%201");
  // The order of the keys is the order of preference, with the bundle's own key before the general
  // one.
  EXPECT_EQ(platform_keys({"linux", "x86_64", "deb"}), (std::vector<std::string>{"linux-x86_64-deb", "linux-x86_64"}));
}

TEST(Feed, VersionOrder) {
  // Each is older than the next.
  const std::vector<std::string> ordered = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta.2",
                                            "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0", "1.0.0+build.1", "1.0.0+build.2",
                                            "1.0.45", "1.0.46", "1.10.0", "2.0.0"};
  // Checking neighbours in both directions is enough for a sorted list. Numeric parts compare as
  // numbers, so beta.2 comes before beta.11, which a text comparison would turn round. Build
  // metadata also counts in this order, although Semantic Versioning itself gives it no
  // precedence.
  for (std::size_t i = 0; i + 1 < ordered.size(); ++i) {
    auto a = parse_semver(ordered[i]), b = parse_semver(ordered[i + 1]);
    ASSERT_TRUE(a && b) << ordered[i];
    EXPECT_LT(compare(*a, *b), 0) << ordered[i] << " < " << ordered[i + 1];
    EXPECT_GT(compare(*b, *a), 0);
  }
  // Among the refused forms are leading zeros, missing or surplus numbers, and empty parts after a
  // hyphen, a plus sign or a dot.
  for (const char* bad : {"", "1", "1.0", "1.0.0.0", "01.0.0", "1.0.x", "1.0.0-", "1.0.0-01", "1.0.0+", "v1.0.0", "1.0.0-a..b"})
    EXPECT_FALSE(parse_semver(bad)) << bad;
}

TEST(Feed, ManifestForms) {
  // The manifest may write its version with a leading v, which is dropped before parsing;
  // parse_semver alone refuses it, as the test above shows.
  auto top = parse_release(R"({"version":"v1.0.46","notes":"Fixes","pub_date":"2026-12-01T10:00:00Z",
                               "url":"https://h/a.tar.gz","signature":"c2ln"})", kApp);
  ASSERT_TRUE(top) << top.error();
  EXPECT_EQ(top->version, "1.0.46");
  EXPECT_EQ(top->notes, "Fixes");
  EXPECT_EQ(top->url, "https://h/a.tar.gz");
  // Both keys fit the platform. The general one stands first in the text, so this shows that the
  // more specific key wins and not the first one found.
  auto nested = parse_release(R"({"version":"1.0.46","platforms":{
      "linux-x86_64":{"url":"https://h/generic","signature":"Zw=="},
      "linux-x86_64-app":{"url":"https://h/app","signature":"YQ=="}}})", kApp);
  ASSERT_TRUE(nested) << nested.error();
  EXPECT_EQ(nested->url, "https://h/app");
  // A deb platform has no entry of its own here and falls back to the general key.
  auto generic = parse_release(R"({"version":"1.0.46","platforms":{"linux-x86_64":{"url":"https://h/g","signature":"Zw=="}}})",
                               {"linux", "x86_64", "deb"});
  ASSERT_TRUE(generic) << generic.error();
  EXPECT_EQ(generic->url, "https://h/g");
  // A missing pub_date leaves the field empty and is no error, whereas a malformed one refuses the
  // manifest.
  EXPECT_FALSE(generic->pub_date);
}

TEST(Feed, BadManifestsFailWithATextEach) {
  // From the third case on, each body is a JSON object with a single defect, so its text belongs
  // to one check. 30 February has the right shape but is no real day, which shows that the
  // calendar is checked too. When no platform key fits, the message names the general key; when an
  // entry is found but incomplete, it names that entry's key.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<html>oops</html>", "The update feed’s answer is not JSON."},
      {"[1,2]", "The update feed’s answer is not a JSON object."},
      {R"({"url":"u","signature":"s"})", "The update feed gives no version."},
      {R"({"version":7,"url":"u","signature":"s"})", "The update feed’s version is not a text."},
      {R"({"version":"1.0","url":"u","signature":"s"})", "The update feed’s version 1.0 is not a semantic version."},
      {R"({"version":"1.0.46","pub_date":"yesterday","url":"u","signature":"s"})",
       "The update feed’s pub_date is not an RFC 3339 date."},
      {R"({"version":"1.0.46","pub_date":"2026-02-30T10:00:00Z","url":"u","signature":"s"})",
       "The update feed’s pub_date is not an RFC 3339 date."},
      {R"({"version":"1.0.46","signature":"s"})", "The update feed gives no url."},
      {R"({"version":"1.0.46","url":"u"})", "The update feed gives no signature."},
      {R"({"version":"1.0.46","url":"","signature":"s"})", "The update feed’s url is not a text."},
      {R"({"version":"1.0.46","platforms":{"darwin-x86_64":{"url":"u","signature":"s"}}})",
       "The update feed has no release for linux-x86_64."},
      {R"({"version":"1.0.46","platforms":{"linux-x86_64-app":{"url":"u"}}})",
       "The update feed gives no signature for linux-x86_64-app."},
      {R"({"version":"1.0.46","notes":5,"url":"u","signature":"s"})", "The update feed’s notes are not a text."},
  };
  for (const auto& [body, expected] : cases) {
    auto release = parse_release(body, kApp);
    ASSERT_FALSE(release) << body;
    EXPECT_EQ(release.error(), expected) << body;
  }
  // Fractions, offsets, lower-case separators, a leap second and 29 February of a leap year are
  // all accepted.
  for (const char* date : {"2026-12-01T10:00:00.123+02:00", "2024-02-29t23:59:60z"}) EXPECT_TRUE(is_rfc3339(date)) << date;
}

TEST(Feed, OnlyANewerVersionIsOffered) {
  auto release = [](const std::string& version) { return *parse_release(R"({"version":")" + version + R"(","url":"u","signature":"s"})", kApp); };
  EXPECT_TRUE(*offered(release("1.0.46"), "1.0.45"));
  // Build metadata sorts above the same version without it, so a rebuilt release is offered. A
  // release candidate sorts below its final version and is not.
  EXPECT_TRUE(*offered(release("1.0.45+hotfix"), "1.0.45"));
  EXPECT_FALSE(*offered(release("1.0.45"), "1.0.45"));
  EXPECT_FALSE(*offered(release("1.0.44"), "1.0.45"));
  EXPECT_FALSE(*offered(release("1.0.46-rc.1"), "1.0.46"));
}

}  // namespace
}  // namespace tt::update
