// A real peer: headless Chromium loads a small unpacked extension that pings the host and reports
// tabs through connectNative; the host is the built executable, found through the manifest that
// bridge_connect writes. Runs in its own mount namespace with a private /tmp.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "src/bridge/manifests.h"
#include "src/bridge/tab_records.h"
#include "tests/bridge/support.h"

namespace tt::bridge {
namespace {

namespace fs = std::filesystem;
using testing::ScopedHome;
using testing::TempDir;

constexpr const char* kChromium = "/usr/lib/chromium/chromium";
// The id Chromium derives from the test extension's own key (tests/bridge/peer_extension).
constexpr const char* kPeerExtensionId = "mionemmliplenfkmnpednbnohpaipkoj";

pid_t start_chromium(const fs::path& home, const fs::path& log) {
  std::vector<std::string> args = {kChromium,
                                   "--headless=new",
                                   "--user-data-dir=" + (home / ".config/chromium").string(),
                                   "--load-extension=" + std::string(PEER_EXTENSION_DIR),
                                   "--disable-features=DisableLoadExtensionCommandLineSwitch",
                                   "--disable-background-networking",
                                   "--disable-component-update",
                                   "--disable-sync",
                                   "--no-first-run",
                                   "--disable-gpu",
                                   "about:blank"};
  if (::geteuid() == 0) args.insert(args.begin() + 1, "--no-sandbox");
  std::vector<std::string> env = {"HOME=" + home.string(), "PATH=/usr/bin:/bin"};
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  pid_t pid = 0;
  int spawned = ::posix_spawn(&pid, kChromium, &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

void stop(pid_t pid) {
  ::kill(-pid, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::kill(-pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

std::optional<Json> record(const fs::path& store, std::string_view key) {
  if (!fs::exists(store)) return std::nullopt;
  auto connection = db::open(store);
  if (!connection) return std::nullopt;
  auto text = db::meta_get(*connection, key);
  if (!text || !*text) return std::nullopt;
  return Json::parse(**text, nullptr, false);
}

TEST(ChromiumPeer, TheExtensionPingsAndReportsTabsThroughTheConnectedHost) {
  if (!fs::exists(kChromium)) GTEST_SKIP() << "Chromium is not installed";
  TempDir home;
  ScopedHome scoped(home.path().string());

  HostIdentity host = current_host().value();
  host.executable = TOVARIN_TIME_BINARY;
  host.chromium_extension_ids.push_back(kPeerExtensionId);
  ASSERT_TRUE(bridge_connect("chromium", [&] { return Result<HostIdentity>(host); }));
  const fs::path manifest = home.path() / ".config/chromium/NativeMessagingHosts/ai.morvik.tovarin_time.json";
  std::ifstream in(manifest);
  auto written = Json::parse(in);
  EXPECT_EQ(written["path"], TOVARIN_TIME_BINARY);
  EXPECT_EQ(written["allowed_origins"].size(), 4u);

  const fs::path log = home.path() / "chromium.log";
  const fs::path store = home.path() / ".local/share/ai.morvik.tovarin.time/time.sqlite";
  pid_t chromium = start_chromium(home.path(), log);
  ASSERT_GT(chromium, 0);
  std::optional<Json> tab, tabs;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (std::chrono::steady_clock::now() < deadline && !(tab && tabs)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    tab = record(store, kTabKey);
    tabs = record(store, kTabsKey);
  }
  stop(chromium);

  std::ifstream chromium_log(log);
  const std::string output(std::istreambuf_iterator<char>(chromium_log), {});
  ASSERT_TRUE(tab && tabs) << "no tab records; Chromium said:\n" << output;
  EXPECT_EQ((*tab)["title"], R"({"app":"tovarin-time","ok":true})") << "the ping answer reached the extension";
  EXPECT_EQ((*tab)["url"], "https://peer.test/page?q=1");
  EXPECT_EQ((*tab)["app_key"], "org.chromium.Chromium") << "the parent browser wins over the message's browser";
  EXPECT_EQ((*tabs)["tabs"],
            Json::parse(R"([{"origin":"https://peer.test","title":"Peer"},{"origin":"https://b.test","title":"B"}])"));
  EXPECT_EQ((*tabs)["app_key"], "org.chromium.Chromium");
}

}  // namespace
}  // namespace tt::bridge
