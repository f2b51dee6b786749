#include "src/bridge/browser_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "src/bridge/browsers.h"
#include "src/bridge/manifests.h"
#include "tests/bridge/support.h"

namespace tt::bridge {
namespace {

namespace fs = std::filesystem;
using testing::ScopedHome;
using testing::TempDir;

// Parent folders come first because ofstream does not create them. The temporary stream closes at
// the end of its statement, so a script is fully written and no longer open for writing when it is
// run. The default permissions include the execute bit.
void write_file(const fs::path& path, const std::string& text, fs::perms perms = fs::perms::owner_all) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
  fs::permissions(path, perms);
}

std::vector<std::string> ids(const std::vector<BrowserRow>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.id);
  return out;
}

TEST(BrowserList, WithHomeEveryBrowserButSafariIsListedInTableOrder) {
  TempDir dir;
  ScopedHome home(dir.path().string());
  auto rows = bridge_browsers();
  EXPECT_EQ(ids(rows), (std::vector<std::string>{"chrome", "chrome-beta", "chrome-dev", "chrome-canary", "chromium",
                                                 "edge", "brave", "vivaldi", "opera", "arc", "firefox", "firefox-dev",
                                                 "librewolf", "waterfox"}));
  for (const auto& row : rows) {
    // Whether a browser is installed depends on the machine, so the row is compared with the
    // table's own answer, not a constant.
    EXPECT_EQ(row.installed, find(row.id)->app_launcher().has_value()) << row.id;
    EXPECT_FALSE(row.connected) << row.id;
    EXPECT_FALSE(row.bundled) << row.id;
    EXPECT_EQ(row.storeless, row.family == "gecko") << row.id;
    EXPECT_EQ(row.installUrl, find(row.id)->install_url);
  }
  EXPECT_EQ(rows[4].appKey, "org.chromium.Chromium");

  // One connect marks five rows, because brave, vivaldi, opera and arc also look for a manifest in
  // Chrome's folder. It must follow the loop above, which expects nothing connected yet.
  ASSERT_TRUE(bridge_connect("chrome"));
  for (const auto& row : bridge_browsers())
    EXPECT_EQ(row.connected,
              row.id == "chrome" || row.id == "brave" || row.id == "vivaldi" || row.id == "opera" || row.id == "arc")
        << row.id;
}

// With no home there are no manifest paths, so no row can be connected. The loop may see no rows
// at all on a machine without browsers, and that passes too.
TEST(BrowserList, WithoutHomeOnlyInstalledBrowsersAreListedNoneConnected) {
  ScopedHome home(std::nullopt);
  for (const auto& row : bridge_browsers()) {
    EXPECT_TRUE(row.installed) << row.id;
    EXPECT_FALSE(row.connected) << row.id;
  }
}

TEST(BrowserList, RowsGoOutWithTheirNineKeysInFieldOrder) {
  // The comparison is on the dumped text, so key order matters, and an empty installUrl must
  // appear as null instead of being left out.
  BrowserRow row{"safari", "Safari", "safari", false, false, std::nullopt, true, "com.apple.Safari", true};
  EXPECT_EQ(to_json(row).dump(),
            R"({"id":"safari","name":"Safari","family":"safari","installed":false,"connected":false,)"
            R"("installUrl":null,"storeless":true,"appKey":"com.apple.Safari","bundled":true})");
}

TEST(BrowserList, TheSafariExtensionCountsAsBundledOnlyBesideTheExecutable) {
  TempDir dir;
  // The executable is never created; only its path matters. Two levels up from it is Contents,
  // where the PlugIns folder is made.
  const fs::path exe = dir.path() / "app/Contents/MacOS/tovarin-time";
  // The match is on the last extension and is case-sensitive: a.b.appex ends in .appex and counts,
  // while x.appex.bak ends in .bak. A bare .appex is a name without an extension.
  struct {
    const char* entry;
    bool bundled;
  } cases[] = {
      {"Tovarin_Time_for_Safari_Extension.appex", true},
      {"a.b.appex", true},
      {".appex", false},
      {"x.Appex", false},
      {"x.appex.bak", false},
      {"appex", false},
  };
  for (const auto& c : cases) {
    // Clears the previous entry, since a leftover bundle would make the later cases true.
    fs::remove_all(dir.path() / "app");
    fs::create_directories(dir.path() / "app/Contents/PlugIns" / c.entry);
    EXPECT_EQ(safari_appex_bundled(exe), c.bundled) << c.entry;
  }
  EXPECT_FALSE(safari_appex_bundled(dir.path() / "app/Contents/PlugIns/x.appex/deeper/tovarin-time"));
  EXPECT_FALSE(safari_appex_bundled("tovarin-time"));
  EXPECT_FALSE(safari_appex_bundled("/tovarin-time"));
  EXPECT_FALSE(safari_appex_bundled()) << "the test binary has no plug-ins folder";
}

struct Opened {
  std::vector<std::string> defaults;
  std::vector<std::pair<std::string, std::vector<std::string>>> launched;
};

TEST(BrowserList, InstallPagesOpenInTheBrowserElseWithTheDefaultHandler) {
  TempDir dir;
  ScopedHome home(dir.path().string());
  // A system-wide Vivaldi would be found before any file is placed in the temporary home, breaking
  // the first expectation of no launch.
  if (find("vivaldi")->app_launcher()) GTEST_SKIP() << "Vivaldi is installed here";
  Opened opened;
  auto open_default = [&](const std::string& url) -> Status {
    opened.defaults.push_back(url);
    return {};
  };
  // Builds a launcher that succeeds or fails on demand. The flag is captured by value because the
  // inner lambda outlives this call, and the attempt is recorded before the result so failed
  // launches are seen too.
  auto launch = [&](bool works) {
    return [&, works](const std::string& program, const std::vector<std::string>& args) -> Status {
      opened.launched.push_back({program, args});
      return works ? Status() : fail("Permission denied (os error 13)");
    };
  };
  const std::string page = find("vivaldi")->install_url;

  ASSERT_TRUE(bridge_open_install("vivaldi", open_default, launch(true)));
  EXPECT_TRUE(opened.launched.empty()) << "no application: no launch";
  EXPECT_EQ(opened.defaults, std::vector<std::string>{page});

  write_file(dir.path() / ".local/bin/vivaldi", "");
  opened = {};
  ASSERT_TRUE(bridge_open_install("vivaldi", open_default, launch(true)));
  ASSERT_EQ(opened.launched.size(), 1u);
  EXPECT_EQ(opened.launched[0].first, (dir.path() / ".local/bin/vivaldi").string());
  EXPECT_EQ(opened.launched[0].second, std::vector<std::string>{page});
  EXPECT_TRUE(opened.defaults.empty());

  opened = {};
  ASSERT_TRUE(bridge_open_install("vivaldi", open_default, launch(false)));
  EXPECT_EQ(opened.defaults, std::vector<std::string>{page}) << "a failed launch falls back to the default handler";

  // When both ways fail, the reported reason is the default handler's, not the launcher's
  // permission error.
  auto refused = bridge_open_install(
      "vivaldi", [](const std::string&) -> Status { return fail("No such file or directory (os error 2)"); },
      launch(false));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Could not open your browser: No such file or directory (os error 2)");

  auto unknown = bridge_open_install("Vivaldi", open_default, launch(true));
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), "Unknown browser.");
}

TEST(BrowserList, ADetachedLaunchRunsTheProgramWithTheUrl) {
  TempDir dir;
  const fs::path script = dir.path() / "browser";
  const fs::path seen = dir.path() / "seen";
  // Each argument is printed followed by a bar, so a URL split at & or passed twice would show.
  // Writing to a .tmp name and renaming makes the awaited file appear only once complete.
  write_file(script, "#!/bin/sh\nprintf '%s|' \"$@\" > " + seen.string() + ".tmp && mv " + seen.string() + ".tmp " +
                         seen.string() + "\n");
  ASSERT_TRUE(launch_detached(script.string(), {"https://x/a?b=1&c=2"}));
  // The script runs on its own, so its output is polled for, up to 500 times 10 ms, about five
  // seconds.
  for (int i = 0; i < 500 && !fs::exists(seen); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(seen);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "https://x/a?b=1&c=2|");

  // Without the execute bit the program cannot start, and that failure must reach the caller even
  // though the launch is detached.
  write_file(dir.path() / "not-executable", "", fs::perms::owner_read | fs::perms::owner_write);
  auto refused = launch_detached((dir.path() / "not-executable").string(), {"u"});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Permission denied (os error 13)");
}

}  // namespace
}  // namespace tt::bridge
