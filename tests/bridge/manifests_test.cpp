#include "src/bridge/manifests.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "core/strict_json.h"
#include "tests/bridge/support.h"

namespace tt::bridge {
namespace {

namespace fs = std::filesystem;
using testing::ScopedHome;
using testing::TempDir;

const char* kChromeManifest = ".config/google-chrome/NativeMessagingHosts/ai.morvik.tovarin_time.json";
const char* kBraveManifest = ".config/BraveSoftware/Brave-Browser/NativeMessagingHosts/ai.morvik.tovarin_time.json";
const char* kMozillaManifest = ".mozilla/native-messaging-hosts/ai.morvik.tovarin_time.json";

HostSource host_at(std::string exe) {
  return [exe] {
    return Result<HostIdentity>(HostIdentity{
        exe,
        {"abkdmpfocgnhiejlpkbdamcfoghniejl", "cemgaopbkhdjfilnmcpegaokbdhjflin", "fhbkncaopmdgeijlhfkbnacpomgdiejl"},
        "tovarin-time@morvik.ai"});
  };
}

std::string read(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "#!/bin/sh\n";
}

class Manifests : public ::testing::Test {
 protected:
  fs::path at(const char* relative) const { return dir_.path() / relative; }
  // Makes a browser count as installed through the user's own program folder.
  void install(const char* executable) { touch(dir_.path() / ".local/bin" / executable); }
  static bool system_has(std::initializer_list<const char*> ids) {
    ScopedHome none(std::nullopt);
    for (auto id : ids)
      if (find(id)->app_launcher()) return true;
    return false;
  }
  std::vector<std::string> tree(bool files_only = false) const {
    std::vector<std::string> found;
    for (auto& e : fs::recursive_directory_iterator(dir_.path()))
      if (!files_only || e.is_regular_file()) found.push_back(fs::relative(e.path(), dir_.path()).string());
    std::sort(found.begin(), found.end());
    return found;
  }
  std::vector<std::string> regular_files() const { return tree(true); }

  TempDir dir_;
  ScopedHome home_{dir_.path().string()};
};

TEST_F(Manifests, ManifestTextPerFamily) {
  const auto host = host_at("/opt/tovarin/tovarin-time")().value();
  EXPECT_EQ(
      manifest_json(*find("chrome"), host),
      R"({"allowed_origins":["chrome-extension://abkdmpfocgnhiejlpkbdamcfoghniejl/",)"
      R"("chrome-extension://cemgaopbkhdjfilnmcpegaokbdhjflin/","chrome-extension://fhbkncaopmdgeijlhfkbnacpomgdiejl/"],)"
      R"("description":"Tovarin Time browser bridge","name":"ai.morvik.tovarin_time",)"
      R"("path":"/opt/tovarin/tovarin-time","type":"stdio"})");
  EXPECT_EQ(manifest_json(*find("waterfox"), host),
            R"({"allowed_extensions":["tovarin-time@morvik.ai"],"description":"Tovarin Time browser bridge",)"
            R"("name":"ai.morvik.tovarin_time","path":"/opt/tovarin/tovarin-time","type":"stdio"})");
  EXPECT_EQ(Json::parse(manifest_json(*find("chrome"), HostIdentity{"/a \"b\"\\é", {}, ""}))["path"], "/a \"b\"\\é");
}

TEST_F(Manifests, TheBuildsOwnHostIsThisExecutableWithTheReleasedExtensionIds) {
  auto host = current_host();
  ASSERT_TRUE(host) << host.error();
  EXPECT_EQ(fs::path(host->executable).filename(), "bridge_tests");
  EXPECT_EQ(host->chromium_extension_ids.size(), 3u);
  EXPECT_EQ(host->chromium_extension_ids[1], "cemgaopbkhdjfilnmcpegaokbdhjflin");
  EXPECT_NE(host->gecko_extension_id.find('@'), std::string::npos);
}

TEST_F(Manifests, UnknownIdsAndSafari) {
  for (auto op : {+[](std::string_view id) { return bridge_connect(id); },
                  +[](std::string_view id) { return bridge_disconnect(id); }}) {
    for (const char* id : {"Chrome", "", "../chrome"}) {
      auto status = op(id);
      ASSERT_FALSE(status) << id;
      EXPECT_EQ(status.error(), "Unknown browser.");
    }
    EXPECT_TRUE(op("safari"));
  }
  EXPECT_TRUE(tree().empty()) << "Safari has no manifest and touches nothing";
}

TEST_F(Manifests, WithoutHomeConnectFailsAndDisconnectHasNothingToDo) {
  ScopedHome none(std::nullopt);
  auto status = bridge_connect("chrome", host_at("/x"));
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error(), "That browser is not available on this system.");
  EXPECT_TRUE(bridge_disconnect("chrome"));
}

TEST_F(Manifests, AnUnlocatableExecutableFailsTheConnect) {
  auto status =
      bridge_connect("chrome", [] { return Result<HostIdentity>(fail("Could not locate this application: x")); });
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error(), "Could not locate this application: x");
  EXPECT_TRUE(tree().empty());
}

TEST_F(Manifests, ConnectingBraveWritesBothFoldersAndConnectsTheChromeFolderSharers) {
  ASSERT_TRUE(bridge_connect("brave", host_at("/opt/tt/tovarin-time")));
  EXPECT_EQ(read(at(kBraveManifest)), manifest_json(*find("brave"), host_at("/opt/tt/tovarin-time")().value()));
  EXPECT_EQ(read(at(kBraveManifest)), read(at(kChromeManifest)));
  for (auto id : {"chrome", "brave", "vivaldi", "opera", "arc"}) EXPECT_TRUE(find(id)->connected_here()) << id;
  for (auto id : {"chromium", "edge", "firefox"}) EXPECT_FALSE(find(id)->connected_here()) << id;
  struct stat st;
  ASSERT_EQ(::stat(at(kChromeManifest).c_str(), &st), 0);
  EXPECT_EQ(
      st.st_mode & 0777, 0666 & ~[] {
        mode_t m = ::umask(0);
        ::umask(m);
        return m;
      }());
  EXPECT_EQ(regular_files(), (std::vector<std::string>{kBraveManifest, kChromeManifest}))
      << "no temporary file is left behind";
}

TEST_F(Manifests, DisconnectKeepsAFileThatAnotherInstalledBrowserUses) {
  if (system_has({"brave", "vivaldi", "opera", "arc", "chrome"})) GTEST_SKIP() << "a sharing browser is installed here";
  ASSERT_TRUE(bridge_connect("chrome", host_at("/x")));
  install("brave-browser");
  ASSERT_TRUE(bridge_disconnect("chrome"));
  EXPECT_TRUE(fs::exists(at(kChromeManifest)));
  EXPECT_TRUE(find("chrome")->connected_here());

  fs::remove(dir_.path() / ".local/bin/brave-browser");
  ASSERT_TRUE(bridge_disconnect("chrome"));
  EXPECT_FALSE(fs::exists(at(kChromeManifest)));
  EXPECT_TRUE(fs::exists(at(kChromeManifest).parent_path())) << "folders stay";
  EXPECT_TRUE(bridge_disconnect("chrome")) << "already gone is fine";
}

TEST_F(Manifests, DisconnectingBraveWhileChromeIsInstalledRemovesOnlyItsOwnFile) {
  if (system_has({"brave", "vivaldi", "opera", "arc"})) GTEST_SKIP() << "a sharing browser is installed here";
  ASSERT_TRUE(bridge_connect("brave", host_at("/x")));
  install("google-chrome");
  ASSERT_TRUE(bridge_disconnect("brave"));
  EXPECT_FALSE(fs::exists(at(kBraveManifest)));
  EXPECT_TRUE(fs::exists(at(kChromeManifest)));
  EXPECT_TRUE(find("brave")->connected_here());
}

TEST_F(Manifests, ARemovalThatFailsReportsTheCause) {
  fs::create_directories(at(kMozillaManifest));
  std::ofstream(at(kMozillaManifest) / "inside") << "x";
  auto status = bridge_disconnect("firefox");
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error(), "Is a directory (os error 21)");
}

TEST_F(Manifests, AFileWhereAFolderMustBeFailsWithTheCauseAndKeepsEarlierManifests) {
  fs::create_directories(at(".config/google-chrome").parent_path());
  std::ofstream(at(".config/google-chrome")) << "in the way";
  auto status = bridge_connect("brave", host_at("/x"));
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error(), "Not a directory (os error 20)");
  EXPECT_TRUE(fs::exists(at(kBraveManifest)));
}

TEST_F(Manifests, RefreshRewritesConnectedBrowsersToTheCurrentExecutable) {
  ASSERT_TRUE(bridge_connect("firefox", host_at("/old/tovarin-time")));
  ASSERT_TRUE(bridge_connect("brave", host_at("/old/tovarin-time")));
  fs::remove_all(at(".config/BraveSoftware"));
  std::ostringstream log;
  refresh_manifests(host_at("/new/tovarin-time"), log);
  EXPECT_EQ(log.str(), "");
  for (auto file : {kMozillaManifest, kChromeManifest, kBraveManifest})
    EXPECT_EQ(Json::parse(read(at(file)))["path"], "/new/tovarin-time") << file;
  EXPECT_FALSE(fs::exists(at(".config/chromium"))) << "unconnected browsers are left alone";
}

TEST_F(Manifests, RefreshLogsEachFailureAndGoesOn) {
  ASSERT_TRUE(bridge_connect("chrome", host_at("/old")));
  ASSERT_TRUE(bridge_connect("firefox", host_at("/old")));
  std::ostringstream log;
  refresh_manifests([] { return Result<HostIdentity>(fail("Could not locate this application: gone")); }, log);
  EXPECT_EQ(log.str(),
            "bridge: could not refresh chrome's manifest: Could not locate this application: gone\n"
            "bridge: could not refresh brave's manifest: Could not locate this application: gone\n"
            "bridge: could not refresh vivaldi's manifest: Could not locate this application: gone\n"
            "bridge: could not refresh opera's manifest: Could not locate this application: gone\n"
            "bridge: could not refresh arc's manifest: Could not locate this application: gone\n"
            "bridge: could not refresh firefox's manifest: Could not locate this application: gone\n"
            "bridge: could not refresh firefox-dev's manifest: Could not locate this application: gone\n"
            "bridge: could not refresh librewolf's manifest: Could not locate this application: gone\n"
            "bridge: could not refresh waterfox's manifest: Could not locate this application: gone\n");
}

}  // namespace
}  // namespace tt::bridge
