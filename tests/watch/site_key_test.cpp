#include "src/watch/site_key.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

namespace tt::watch {
namespace {

struct KeyCase {
  const char* address;
  const char* key;
};

TEST(SiteKey, MatchesTheTable) {
  const KeyCase cases[] = {
      {"https://www.Example.com/Docs/Intro?tab=2#top", "example.com/docs"},
      {"HTTPS://EXAMPLE.COM/DOCS", "example.com/docs"},
      {"https://example.com", "example.com"},
      {"https://example.com/?q=1", "example.com"},
      {"https://example.com//a/b", "example.com/a"},
      {"https://www.www.example.com/", "www.example.com"},
      {"https://example.com:8443/Reports", "example.com/reports"},
      {"https://someone@example.com:8443/Reports", "example.com/reports"},
      {"https://someone:secret@example.com:8443/Reports", "example.com/reports"},
      {"http://[2001:DB8::1]:8443/Console", "[2001:db8::1]/console"},
      {"http://192.168.0.10/admin", "192.168.0.10/admin"},
      {"https://example.com/%7EUser/x", "example.com/%7euser"},
      {"https://example.com/\xC3\x9C" "ber", "example.com/%c3%9cber"},
      {"https://example.com/a%2Fb/c", "example.com/a%2fb"},
      {"https://B\xC3\xBC" "cher.example/Shop", "xn--bcher-kva.example/shop"},
      {"custom://WWW.Example.org/Path", "www.example.org/path"},
      {"custom://host-only", "host-only"},
      {"http://www./a", "/a"},
      {"example.com/docs", ""},
      {"localhost:3000/dashboard", ""},
      {"about:blank", ""},
      {"file:///Users/someone/report.pdf", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(site_key(c.address), c.key) << c.address;
}

TEST(SiteKey, ParserCornersAndRefusals) {
  const KeyCase cases[] = {
      {"  https://example.com/a  ", "example.com/a"},
      {"ht\ttps://exa\nmple.com/b", "example.com/b"},
      {"http:example.com/x", "example.com/x"},
      {"http:\\\\example.com\\Y\\z", "example.com/y"},
      {"http://ex%41mple.com/x", "example.com/x"},
      {"http://0x7f.1/", "127.0.0.1"},
      {"http://1.2.3.4.5/", ""},
      {"http://256.1.1.1/", ""},
      {"http://[::ffff:1.2.3.4]/", "[::ffff:102:304]"},
      {"http://[1:2::3:4/", ""},
      {"http://example.com:99999/", ""},
      {"http://example.com:8x/", ""},
      {"http://user@/path", ""},
      {"http://:80/", ""},
      {"http://exa mple.com/", ""},
      {"http://x.com/./../b", "x.com/b"},
      {"http://x.com/%2e/a", "x.com/a"},
      {"http://x.com/a/../../c", "x.com/c"},
      {"custom://ho%20st/", "ho%20st"},
      {"custom://a b/", ""},
      {"custom:///path", ""},
      {"custom:/path", ""},
      {"mailto:someone@example.com", ""},
      {"data:text/plain,hello", ""},
      {"file://server/Share/x", "server/share"},
      {"file://localhost/etc/x", ""},
      {"file://server/C|/x", "server/c:"},
      {"https://example.com/a^b", "example.com/a^b"},
      {"https://example.com/{x}", "example.com/%7bx%7d"},
  };
  for (const auto& c : cases) EXPECT_EQ(site_key(c.address), c.key) << c.address;
}

// Addresses assembled from pieces that exercise the parser's branches.
std::vector<std::string> generated_addresses(size_t count) {
  std::mt19937 rng(20261221);
  auto pick = [&](const std::vector<std::string>& options) {
    return options[std::uniform_int_distribution<size_t>(0, options.size() - 1)(rng)];
  };
  const std::vector<std::string> schemes = {"http", "https", "HTTP", "ws", "ftp", "file", "custom",
                                            "x-app", "localhost", "mailto", ""};
  const std::vector<std::string> separators = {"://", "://", "://", ":", ":/", ":\\\\", ":///", "://u:p@",
                                               "://@", " ://"};
  const std::vector<std::string> labels = {"www", "WWW", "example", "Ex-Ample", "a", "xn--bcher-kva",
                                           "b\xC3\xBC" "cher", "\xC3\x89t\xC3\xA9", "stra\xC3\x9F" "e",
                                           "\xD0\xB6\xD1\x83\xD0\xBA", "ex%41", "0x7f", "127", "010", "1",
                                           "256", "", "com", "org", "a b", "a%2Eb"};
  const std::vector<std::string> hosts_raw = {"[::1]", "[2001:DB8::1]", "[::ffff:1.2.3.4]", "[1::2::3]",
                                              "[0:0:0:0:0:0:0:1]", "[1:0:0:2:0:0:0:3]"};
  const std::vector<std::string> ports = {"", "", "", ":80", ":8443", ":", ":99999", ":8x"};
  const std::vector<std::string> segments = {"",      "Docs", "a",   ".",     "..",     "%2e", "%2E%2e",
                                             "%7EUser", "a%2Fb", "\xC3\x9C" "ber", "sp ace", "x{y}", "q^",
                                             "C:",    "a\\b", "a|b"};
  const std::vector<std::string> tails = {"", "", "?q=1", "#top", "?a/b#c/d"};
  std::vector<std::string> out;
  for (size_t i = 0; i < count; ++i) {
    std::string host;
    if (rng() % 6 == 0) {
      host = pick(hosts_raw);
    } else {
      int n = 1 + rng() % 4;
      for (int j = 0; j < n; ++j) host += (j ? "." : "") + pick(labels);
    }
    std::string path;
    int n = rng() % 4;
    for (int j = 0; j < n; ++j) path += (rng() % 5 == 0 ? "\\" : "/") + pick(segments);
    out.push_back(pick(schemes) + pick(separators) + host + pick(ports) + path + pick(tails));
  }
  return out;
}

TEST(SiteKey, AgreesWithNodeOnGeneratedAddresses) {
  if (std::system("node --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "node is not installed";
  auto addresses = generated_addresses(20000);
  auto dir = std::filesystem::temp_directory_path() / ("site-key-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "in.json") << nlohmann::json(addresses).dump();
  std::string command = "node " SITE_KEY_REFERENCE " < " + (dir / "in.json").string() + " > " +
                        (dir / "out.json").string();
  ASSERT_EQ(std::system(command.c_str()), 0);
  auto expected = nlohmann::json::parse(std::ifstream(dir / "out.json"));
  std::filesystem::remove_all(dir);
  ASSERT_EQ(expected.size(), addresses.size());
  size_t mismatches = 0;
  for (size_t i = 0; i < addresses.size(); ++i) {
    if (site_key(addresses[i]) == expected[i].get<std::string>()) continue;
    if (++mismatches <= 20)
      ADD_FAILURE() << nlohmann::json(addresses[i]).dump() << ": ours " << site_key(addresses[i]) << ", node " << expected[i];
  }
  EXPECT_EQ(mismatches, 0u);
}

}  // namespace
}  // namespace tt::watch
