/*
 * Pins down the browser table: its ids, families, install pages, manifest locations, application
 * lookup and the mapping from a running binary to a bundle id. Manifest paths are built from the
 * current home folder, and a browser is connected when a manifest exists at one of them. Tests
 * therefore set a home, create files under it and ask the table again. Several browsers share
 * folders, so one file can change the answer for many rows.
 */
#include "src/bridge/browsers.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/bridge/support.h"

namespace tt::bridge {
namespace {

using testing::ScopedHome;
using testing::TempDir;
namespace fs = std::filesystem;

// Leaves the permissions at their defaults, so the file is not made executable.
void touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

TEST(BrowserTable, FindsRowsByExactId) {
  EXPECT_EQ(browsers().size(), 15u);
  // Comparing addresses shows that find returns a pointer into the table itself, and also fixes
  // the row's position.
  EXPECT_EQ(find("chrome-dev"), &browsers()[2]);
  EXPECT_EQ(find("arc"), &browsers()[9]);
  for (const char* miss : {"Chrome", "chrome ", "", "CHROME-DEV", "safari\n"}) EXPECT_EQ(find(miss), nullptr) << miss;
}

TEST(BrowserTable, FamiliesStorelessRowsAndInstallPagesAgree) {
  auto ends_with = [](const std::string& s, std::string_view tail) {
    // The size check must come first: for a string shorter than the tail the subtraction would
    // wrap around and compare would throw.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
  };
  int chromium = 0, gecko = 0;
  for (const auto& row : browsers()) {
    EXPECT_EQ(row.storeless, row.family != Family::Chromium) << row.id;
    // Edge is tested before its family because it is a Chromium browser with its own store id.
    std::string_view page = row.id == "edge"                 ? "/addons/detail/fhbkncaopmdgeijlhfkbnacpomgdiejl"
                            : row.family == Family::Chromium ? "/detail/cemgaopbkhdjfilnmcpegaokbdhjflin"
                            : row.family == Family::Gecko    ? "/api/desktop/extension/firefox"
                                                             : "/download";
    EXPECT_TRUE(ends_with(row.install_url, page)) << row.id << " " << row.install_url;
    EXPECT_NE(row.install_url.find("://"), std::string::npos) << row.id;
    chromium += row.family == Family::Chromium;
    gecko += row.family == Family::Gecko;
  }
  // Ten and four leave one of the fifteen rows, safari, outside both families.
  EXPECT_EQ(chromium, 10);
  EXPECT_EQ(gecko, 4);
}

TEST(BrowserTable, ManifestPathsFollowHomeAndFolderOrder) {
  {
    // The trailing slash is deliberate: the joined paths must not contain a double slash. Brave
    // lists its own folder before the shared Chrome one, while Opera starts with the shared one.
    ScopedHome home("/home/u/");
    EXPECT_EQ(find("brave")->manifest_paths(),
              (std::vector<std::string>{
                  "/home/u/.config/BraveSoftware/Brave-Browser/NativeMessagingHosts/ai.morvik.tovarin_time.json",
                  "/home/u/.config/google-chrome/NativeMessagingHosts/ai.morvik.tovarin_time.json"}));
    EXPECT_EQ(find("opera")->manifest_paths().front(),
              "/home/u/.config/google-chrome/NativeMessagingHosts/ai.morvik.tovarin_time.json");
    EXPECT_TRUE(find("safari")->manifest_paths().empty());
  }
  // An empty home is treated like a missing one, so no path is built from the root folder.
  for (std::optional<std::string> unset : {std::optional<std::string>(), std::optional<std::string>("")}) {
    ScopedHome home(unset);
    for (const auto& row : browsers()) {
      EXPECT_TRUE(row.manifest_paths().empty()) << row.id;
      EXPECT_FALSE(row.connected_here()) << row.id;
    }
  }
}

TEST(BrowserTable, OneFileInASharedFolderConnectsEveryBrowserThatUsesIt) {
  TempDir dir;
  ScopedHome home(dir.path().string());
  auto connected = [] {
    std::vector<std::string_view> ids;
    for (const auto& row : browsers())
      if (row.connected_here()) ids.push_back(row.id);
    return ids;
  };
  EXPECT_TRUE(connected().empty());
  touch(dir.path() / ".config/google-chrome/NativeMessagingHosts/ai.morvik.tovarin_time.json");
  EXPECT_EQ(connected(), (std::vector<std::string_view>{"chrome", "brave", "vivaldi", "opera", "arc"}));
  // Removing the first manifest keeps the Chromium browsers out of the second result, which should
  // hold only the Gecko ones.
  fs::remove_all(dir.path() / ".config");
  touch(dir.path() / ".mozilla/native-messaging-hosts/ai.morvik.tovarin_time.json");
  EXPECT_EQ(connected(), (std::vector<std::string_view>{"firefox", "firefox-dev", "librewolf", "waterfox"}));
}

TEST(BrowserTable, ABrokenLinkIsNoManifest) {
  TempDir dir;
  ScopedHome home(dir.path().string());
  fs::path folder = dir.path() / ".config/chromium/NativeMessagingHosts";
  fs::create_directories(folder);
  // The link itself exists but its target does not, so the check has to follow links to report no
  // manifest.
  fs::create_symlink(dir.path() / "missing", folder / "ai.morvik.tovarin_time.json");
  EXPECT_FALSE(find("chromium")->connected_here());
}

TEST(BrowserTable, ApplicationsAreFoundInTheUsersProgramFolder) {
  TempDir dir;
  ScopedHome home(dir.path().string());
  const Browser& vivaldi = *find("vivaldi");
  // Skips only if the launcher found lies outside the temporary home; rfind with position 0 tests
  // for a prefix. A system copy would defeat the expectation that nothing is found yet.
  if (vivaldi.app_launcher() && vivaldi.app_launcher()->rfind(dir.path().string(), 0) != 0)
    GTEST_SKIP() << "this machine has Vivaldi installed";
  EXPECT_FALSE(vivaldi.app_launcher());
  // The alternative name vivaldi-stable is accepted as well, and the file is found without being
  // executable.
  touch(dir.path() / ".local/bin/vivaldi-stable");
  EXPECT_EQ(vivaldi.app_launcher(), (dir.path() / ".local/bin/vivaldi-stable").string());
  EXPECT_FALSE(find("safari")->app_launcher());
}

TEST(BrowserTable, RunningBrowsersAreKnownByTheirBinary) {
  // The folder matters as well as the file name: chrome and chrome-beta both run a binary called
  // chrome and are told apart by their directory. A bare chrome with no path therefore matches
  // nothing, as does an empty string.
  struct {
    const char* image;
    std::optional<std::string> bundle_id;
  } cases[] = {
      {"/usr/lib/chromium/chromium", "org.chromium.Chromium"},
      {"/opt/google/chrome/chrome", "com.google.Chrome"},
      {"/opt/google/chrome-beta/chrome", "com.google.Chrome.beta"},
      {"/usr/lib/firefox-esr/firefox-esr", "org.mozilla.firefox"},
      {"/usr/bin/bash", std::nullopt},
      {"chrome", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(bundle_id_for_image(c.image), c.bundle_id) << c.image;
}

}  // namespace
}  // namespace tt::bridge
