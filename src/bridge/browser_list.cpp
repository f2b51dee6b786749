#include "src/bridge/browser_list.h"

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>

#include "core/os_error.h"
#include "core/worker.h"
#include "framework/engine_environment.h"
#include "src/bridge/browsers.h"

namespace tt::bridge {
namespace {

namespace fs = std::filesystem;

bool has_appex_extension(const std::string& name) {
  auto dot = name.rfind('.');
  return dot != std::string::npos && dot != 0 && name.compare(dot + 1, std::string::npos, "appex") == 0;
}

}  // namespace

nlohmann::ordered_json to_json(const BrowserRow& row) {
  return {{"id", row.id},
          {"name", row.name},
          {"family", row.family},
          {"installed", row.installed},
          {"connected", row.connected},
          {"installUrl", row.installUrl ? nlohmann::ordered_json(*row.installUrl) : nullptr},
          {"storeless", row.storeless},
          {"appKey", row.appKey},
          {"bundled", row.bundled}};
}

std::vector<BrowserRow> bridge_browsers() {
  std::vector<BrowserRow> rows;
  for (const auto& browser : browsers()) {
    const bool installed = browser.app_launcher().has_value();
    if (!installed && browser.manifest_paths().empty()) continue;
    rows.push_back(BrowserRow{std::string(browser.id), std::string(browser.name),
                              std::string(family_text(browser.family)), installed, browser.connected_here(),
                              browser.install_url, browser.storeless, std::string(browser.mac_bundle_id),
                              browser.family == Family::Safari && safari_appex_bundled()});
  }
  return rows;
}

bool safari_appex_bundled() {
  std::error_code error;
  fs::path exe = fs::read_symlink("/proc/self/exe", error);
  return !error && safari_appex_bundled(exe);
}

bool safari_appex_bundled(const fs::path& executable) {
  std::error_code error;
  if (!executable.has_parent_path()) return false;
  fs::path folder = executable.parent_path();
  if (!folder.has_parent_path() || folder.parent_path() == folder) return false;
  for (fs::directory_iterator it(folder.parent_path() / "PlugIns", error), end; !error && it != end;
       it.increment(error))
    if (has_appex_extension(it->path().filename().string())) return true;
  return false;
}

Status launch_detached(const std::string& program, const std::vector<std::string>& args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd <= 2; ++fd) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd ? 1 : 0, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  auto environment = fw::launch_environment();
  pid_t pid = 0;
  int spawned = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(),
                              fw::environment_pointers(environment).data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return fail(os_error_text(spawned));
  // The child runs on its own; a waiting thread reaps it whenever it ends. Without that thread the
  // launch still stands and the ended child waits as a zombie for the application to quit.
  (void)spawn_detached([pid] { ::waitpid(pid, nullptr, 0); });
  return {};
}

Status bridge_open_install(std::string_view id, const std::function<Status(const std::string&)>& open_default,
                           const Launcher& launch) {
  const Browser* browser = find(id);
  if (browser == nullptr) return fail("Unknown browser.");
  if (auto app = browser->app_launcher())
    if (launch(*app, {browser->install_url})) return {};
  if (auto opened = open_default(browser->install_url); !opened)
    return fail("Could not open your browser: " + opened.error());
  return {};
}

}  // namespace tt::bridge
